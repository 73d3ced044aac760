// What the web page's tests and benchmark share: the page served on loopback, Debian's
// Chromium started headless with a new empty profile, and key scripts typed into the page.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';
import { chromium } from 'playwright-core';

export const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.GM_WEB_SITE || join(top, 'build-web/site');
export const native = process.env.GM_NATIVE || join(top, 'build/src/geomatch');
export const roms = process.env.GEOMATCH_TEST_ROMS || join(top, '../shared/roms');

function findChromium() {
  if (process.env.GM_CHROMIUM) return process.env.GM_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0) return r.stdout.trim();
  }
  throw new Error('no chromium on PATH (set GM_CHROMIUM)');
}

// Serves the page on a free loopback port; resolves with { origin, stop }.
export async function servePage() {
  const server = spawn(process.execPath, [join(top, 'src/web/serve.mjs'), site, '0']);
  const origin = await new Promise((resolveUrl, reject) => {
    server.stdout.on('data', (d) => {
      const m = String(d).match(/http:\/\/[^/\s]+/);
      if (m) resolveUrl(m[0]);
    });
    server.on('exit', () => reject(new Error('the page server stopped')));
  });
  return { origin, stop: () => server.kill() };
}

// Chromium without a network of its own: no background connections, a new empty profile.
export function launchChromium() {
  return chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'gm-chromium-')), {
    executablePath: findChromium(),
    headless: true,
    acceptDownloads: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// The page served, and a page of a new Chromium on it: errors holds what the page threw,
// requests every address it asked for.
export async function pageInChromium() {
  const served = await servePage();
  const context = await launchChromium();
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  const requests = [];
  page.on('pageerror', (e) => errors.push(e.stack || String(e)));
  page.on('request', (r) => requests.push(r.url()));
  const close = async () => {
    await context.close();
    served.stop();
  };
  return { origin: served.origin, page, errors, requests, close };
}

// The page's key table as the build made it from the program's (site/keys.js).
export const pageKeys = runInNewContext(readFileSync(join(site, 'keys.js'), 'utf8') + ';geomatchKeys');

// The key presses of a key script (<Name> for a special key, any other character itself), by
// the browser's names of the page's key table.
export function presses(script) {
  const names = new Map(pageKeys.map((k) => [k.name.toLowerCase(), k.key]));
  const out = [];
  for (let i = 0; i < script.length;) {
    if (script[i] === '<' && script[i + 1] === '<') {
      out.push('<');
      i += 2;
    } else if (script[i] === '<') {
      const close = script.indexOf('>', i);
      const name = script.slice(i + 1, close).toLowerCase();
      if (!names.has(name)) throw new Error(`<${name}>: no key of that name in the page's table`);
      out.push(names.get(name));
      i = close + 1;
    } else {
      out.push(script[i]);
      i += 1;
    }
  }
  return out;
}

// Waits until the program waits for a key with none left to read, or has ended.
export async function settle(page) {
  await page.waitForFunction(() => window.geomatch.idle() || window.geomatch.ended(), null,
    { timeout: 30000 });
}

// Types a key script one key at a time, each once the program waits for it, as a person does.
export async function type(page, script) {
  await page.focus('#screen');
  for (const key of presses(script)) {
    await page.keyboard.press(key);
    await settle(page);
  }
}

// A CMOS image as an emulator keeps it: a valid AT setup made by the native program, with
// bytes outside the checksummed area that an installation must leave alone.
export function cmosImage(dir) {
  execFileSync(native, ['--cmos', 'made.nvr', '--keys', ''], { cwd: dir });
  const bytes = readFileSync(join(dir, 'made.nvr'));
  for (let i = 0x34; i < bytes.length; i++) bytes[i] = (i * 7 + 3) & 0xff;
  rmSync(join(dir, 'made.nvr'));
  rmSync(join(dir, 'made.nvr.lock'), { force: true });
  return bytes;
}

// The native program with the page's command line: the files under role folders, as the page
// keeps them, so that messages name the same paths. Each run starts from the CMOS image given.
export class NativeDesk {
  constructor(files, withCmos, video = '3') {
    this.dir = mkdtempSync(join(tmpdir(), 'gm-native-'));
    this.args = [];
    for (const role of ['rom', 'even', 'odd', 'option']) {
      const path = files[role];
      if (!path) continue;
      mkdirSync(join(this.dir, role), { recursive: true });
      writeFileSync(join(this.dir, role, basename(path)), readFileSync(path));
    }
    if (files.rom) this.args.push('--rom', 'rom/' + basename(files.rom));
    if (files.even) {
      this.args.push('--rom-pair', 'even/' + basename(files.even), 'odd/' + basename(files.odd));
    }
    if (files.option) this.args.push('--option-rom', 'option/' + basename(files.option) + '@' + files.segment);
    if (withCmos) {
      mkdirSync(join(this.dir, 'cmos'), { recursive: true });
      this.args.push('--cmos', 'cmos/machine.nvr');
    }
    this.args.push('--video', video, '--printer', 'geomatch.prn');
  }
  run(keys, cmos) {
    if (cmos) writeFileSync(join(this.dir, 'cmos', 'machine.nvr'), cmos);
    const screen = this.dir + '-screen.txt', png = this.dir + '-screen.png';
    const r = spawnSync(native, [...this.args, '--keys', keys, '--screen', screen, '--screen-png', png],
      { cwd: this.dir, encoding: 'utf8' });
    const out = { status: r.status, stdout: r.stdout, stderr: r.stderr };
    out.screen = existsSync(screen) ? readFileSync(screen, 'utf8') : '';
    out.png = existsSync(png) ? readFileSync(png) : null;
    rmSync(screen, { force: true });
    rmSync(png, { force: true });
    return out;
  }
  file(name) { return readFileSync(join(this.dir, name)); }
}

// Drops files on the zone of a role at once, as a user drags them there: each { name, bytes }
// or { name, size } (that many zero bytes, made in the page). Resolves once the page has
// taken or refused them.
export async function drop(page, role, files) {
  const handled = await page.evaluate(() => window.geomatch.drops());
  await page.evaluate(({ r, list }) => {
    const transfer = new DataTransfer();
    for (const f of list) {
      transfer.items.add(new File([f.data ? Uint8Array.from(f.data) : new Uint8Array(f.size)], f.name));
    }
    const zone = document.querySelector(`.drop[data-role="${r}"]`);
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, { r: role, list: files.map((f) => ({ name: f.name, size: f.size, data: f.bytes && Array.from(f.bytes) })) });
  await page.waitForFunction((n) => window.geomatch.drops() > n, handled);
}

// A new page (at the address query), its first run settled, then the files dropped: files
// by role, each a path; cmos the bytes of a CMOS image.
export async function openPage(page, origin, files, cmos, query = '?delay-ms=0') {
  await page.goto(origin + '/' + query);
  await settle(page);
  for (const [role, path] of Object.entries(files)) {
    await drop(page, role, [{ name: basename(path), bytes: readFileSync(path) }]);
  }
  if (cmos) await drop(page, 'cmos', [{ name: 'machine.nvr', bytes: cmos }]);
}

export async function startRun(page) {
  const again = await page.isVisible('#again');
  await page.click(again ? '#again' : '#start');
  await settle(page);
}

export const screenText = (page) => page.evaluate(() => window.geomatch.screenText());

export async function downloaded(page, name) {
  const [file] = await Promise.all([
    page.waitForEvent('download'),
    page.click(`#downloads a[download="${name}"]`),
  ]);
  return readFileSync(await file.path());
}
