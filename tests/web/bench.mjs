// The web page's size and speed, each beside its floor: the bytes of the page's files (and
// gzipped, as a server would send them), the time from loading the page to the title screen
// in headless Chromium beside a native headless run to the same screen, and the time per key
// beside the native program's. A benchmark, not a test: it prints what it measured.
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import * as browser from './browser.mjs';

const rounds = Number(process.env.GM_BENCH_ROUNDS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => x.toFixed(2).padStart(8) + ' ms';

function nativeMs(keys) {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = process.hrtime.bigint();
    const r = spawnSync(browser.native, ['--keys', keys], { cwd: '/tmp' });
    if (r.status !== 0) throw new Error('the native program failed: ' + r.stderr);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return median(times);
}

console.log('The page\'s files (' + browser.site + ')');
let total = 0;
let zipped = 0;
const row = (name, bytes, gz) =>
  console.log(`  ${name.padEnd(28)} ${String(bytes).padStart(9)} bytes ${String(gz).padStart(9)} gzipped`);
for (const name of readdirSync(browser.site).sort()) {
  const path = join(browser.site, name);
  if (!statSync(path).isFile()) continue;
  const bytes = readFileSync(path);
  const gz = gzipSync(bytes, { level: 9 }).length;
  row(name, bytes.length, gz);
  if (name.endsWith('.txt')) continue; // licence texts, read only when asked for
  total += bytes.length;
  zipped += gz;
}
row('what the page loads', total, zipped);
console.log(`  floor: the native program   ${String(statSync(browser.native).size).padStart(9)} bytes`);

const served = await browser.servePage();
const context = await browser.launchChromium();
const page = context.pages()[0] || (await context.newPage());
try {
  const loads = [];
  for (let i = 0; i < rounds; i++) {
    await page.goto(served.origin + '/?delay-ms=0');
    await browser.settle(page);
    loads.push(await page.evaluate(() => window.geomatch.timing().idleAt));
  }
  console.log(`\nFrom load to the title screen (median of ${rounds})`);
  console.log(`  page in headless Chromium   ${ms(median(loads))} (fastest ${ms(Math.min(...loads))})`);
  console.log(`  floor: native headless run  ${ms(nativeMs(''))} (a whole process to the title)`);

  // Keys of the model browser: moving the highlight redraws the model's details.
  const lead = 'ccc1';
  const keys = '<Down>'.repeat(30) + '<PgDn>'.repeat(5) + '<Up>'.repeat(10);
  await browser.type(page, lead);
  const perKey = [];
  await page.focus('#screen');
  for (const key of browser.presses(keys)) {
    await page.keyboard.press(key);
    await browser.settle(page);
    const t = await page.evaluate(() => window.geomatch.timing());
    perKey.push(t.idleAt - t.typedAt);
  }
  const count = perKey.length;
  // The native program takes the same keys ten times over, so that they outweigh its start.
  const nativePerKey = (nativeMs(lead + keys.repeat(10)) - nativeMs(lead)) / (count * 10);
  console.log(`\nTime per key in the model browser (${count} keys, from keydown to the next wait)`);
  console.log(`  page in headless Chromium   ${ms(median(perKey))} median, ${ms(Math.max(...perKey))} slowest`);
  console.log(`  floor: native headless      ${ms(Math.max(nativePerKey, 0))} per key`);
} finally {
  await context.close();
  served.stop();
}
