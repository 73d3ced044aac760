// What reaches the page from outside, in headless Chromium: dropped files (their sizes, two
// chips at once, refusals in the page's words), the page's address, the keyboard alone, a
// phone's narrow screen with its on-screen keys, and every key of the program's table.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import * as browser from './browser.mjs';

const { NativeDesk, cmosImage, roms } = browser;
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let browsed;
let origin;
let page;

before(async () => {
  browsed = await browser.pageInChromium();
  ({ origin, page } = browsed);
});

after(async () => browsed?.close());

const settle = () => browser.settle(page);
const openPage = (files, cmos, query) => browser.openPage(page, origin, files, cmos, query);
const drop = (role, files) => browser.drop(page, role, files);
const startRun = () => browser.startRun(page);
const screenText = () => browser.screenText(page);
const messages = () => page.textContent('#messages');
const loaded = (role) => page.textContent(`.drop[data-role="${role}"] .name`);
const file = (path) => ({ name: basename(path), bytes: readFileSync(path) });

// The dropped files the page has read, since this was called.
async function countReads() {
  await page.evaluate(() => {
    window.reads = [];
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function arrayBuffer() {
      window.reads.push(this.name);
      return read.call(this);
    };
  });
  return () => page.evaluate(() => window.reads);
}

async function axeViolations() {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
}

test('a dropped file is refused by its size before it is read, and the files stay as they were', async () => {
  const work = mkdtempSync(join(tmpdir(), 'gm-web-'));
  const cmos = cmosImage(work);
  await openPage({}, cmos);
  const reads = await countReads();
  const cmosRule = (n) => `${n} bytes; a CMOS image is 64, 128, 256 or 512 bytes`;
  const cases = [
    ...[0, 63, 65, 100, 212, 1000, 65536].map((n) => ({ role: 'cmos', size: n, why: cmosRule(n) })),
    { role: 'rom', size: 0, why: 'an empty file' },
    { role: 'rom', size: 2 << 20, why: '2097152 bytes, too large for a ROM image (at most 1 MiB)' },
    { role: 'even', size: 0, why: 'an empty file' },
    { role: 'option', size: (1 << 20) + 1, why: '1048577 bytes, too large for a ROM image (at most 1 MiB)' },
  ];
  const what = { cmos: 'CMOS image', rom: 'system BIOS', even: 'EVEN chip', option: 'option ROM' };
  for (const c of cases) {
    await drop(c.role, [{ name: 'would-be.bin', size: c.size }]);
    const said = `The ${what[c.role]} would-be.bin was not taken: ${c.why}.`;
    assert.equal(await messages(), said + '\n', `${c.role} of ${c.size} bytes`);
    assert.equal(await page.textContent('#status'), said);
  }
  assert.deepEqual(await reads(), [], 'a refused file was read');
  assert.equal(await loaded('cmos'), 'machine.nvr');
  assert.equal(await loaded('rom'), '');
  await startRun();
  assert.deepEqual(await browser.downloaded(page, 'machine.nvr'), cmos, 'the stored image changed');

  // Size is the rule: a text file of a CMOS image's size is taken.
  await drop('cmos', [{ name: 'notes.txt', bytes: Buffer.from('x'.repeat(127) + '\n') }]);
  assert.equal(await loaded('cmos'), 'notes.txt');
  assert.deepEqual(await reads(), ['notes.txt']);
});

test('the program\'s refusals of dropped files speak of the files, not of options', async () => {
  const even = join(roms, 'ibm5170-1984-even.bin');
  const cases = [
    {
      what: 'an option ROM at no adapter segment',
      files: { rom: join(roms, 'ami-286.bin'), option: join(roms, 'ibm5160-1982.bin') },
      segment: 'B000',
      native: 'geomatch: --option-rom option/ibm5160-1982.bin@B000: ',
      page: 'The option ROM ibm5160-1982.bin at segment B000: ',
    },
    {
      what: 'chips of two sizes',
      files: { even, odd: join(roms, 'ami-286.bin') },
      native: 'geomatch: --rom-pair even/ibm5170-1984-even.bin and odd/ami-286.bin: ',
      page: 'The EVEN chip ibm5170-1984-even.bin and the ODD chip ami-286.bin: ',
    },
  ];
  // Chips dropped one by one the wrong way round: the page's words, and no option.
  const swapped = { even: join(roms, 'ibm5170-1984-odd.bin'), odd: even };
  const n = new NativeDesk(swapped, false).run('');
  assert.equal(n.status, 2);
  assert.match(n.stderr, /the halves look swapped: try --rom-pair ODD EVEN/);
  await openPage(swapped, null);
  await startRun();
  assert.equal(await page.evaluate(() => window.geomatch.status()), 2);
  assert.equal(await messages(), 'The EVEN chip ibm5170-1984-odd.bin the ODD chip ' +
    'ibm5170-1984-even.bin: the halves look swapped: drop the two chips the other way round, ' +
    'or both at once\n');
  for (const c of cases) {
    const n = new NativeDesk({ ...c.files, segment: c.segment }, false).run('');
    assert.equal(n.status, 2, c.what);
    assert.ok(n.stderr.startsWith(c.native), n.stderr);
    await openPage(c.files, null);
    if (c.segment) await page.fill('#segment', c.segment);
    await startRun();
    assert.equal(await page.evaluate(() => window.geomatch.status()), 2, c.what);
    assert.equal(await messages(), c.page + n.stderr.slice(c.native.length), c.what);
  }
});

test('two chips dropped at once are a pair, EVEN and ODD found by their content', async () => {
  const pairs = [
    { even: join(roms, 'ibm5170-1984-even.bin'), odd: join(roms, 'ibm5170-1984-odd.bin') },
    { even: join(roms, 'ibm5162-even.bin'), odd: join(roms, 'ibm5162-odd.bin') },
  ];
  const cases = [
    { pair: pairs[0], order: ['odd', 'even'], zone: 'rom' },
    { pair: pairs[0], order: ['even', 'odd'], zone: 'odd' },
    { pair: pairs[1], order: ['odd', 'even'], zone: 'even' },
  ];
  for (const c of cases) {
    const native = new NativeDesk(c.pair, false).run('cc');
    await openPage({}, null);
    await drop(c.zone, c.order.map((half) => file(c.pair[half])));
    assert.equal(await loaded('even'), basename(c.pair.even), c.order.join(' '));
    assert.equal(await loaded('odd'), basename(c.pair.odd));
    assert.match(await page.textContent('#status'),
      new RegExp(`^${basename(c.pair.even)} taken as the EVEN chip and ${basename(c.pair.odd)} as the ODD chip, by their content\\.`));
    await startRun();
    await browser.type(page, 'cc');
    assert.equal(await screenText(), native.screen, c.order.join(' '));
  }

  // Refused: the pair taken above stays.
  const zeros = (name, size) => ({ name, size });
  const refusals = [
    { files: [zeros('a.bin', 32768), zeros('b.bin', 32768)], says: /^a\.bin and b\.bin were not taken: in neither order do they give a system BIOS/ },
    { files: [file(pairs[0].even), file(join(roms, 'ami-286.bin'))], says: /^ibm5170-1984-even\.bin and ami-286\.bin were not taken: the two chips of one BIOS are of one size, and these have 32768 and 65536 bytes\.$/ },
    { files: [zeros('a.bin', 8), zeros('b.bin', 8), zeros('c.bin', 8)], says: /^3 files were dropped on the system BIOS: it takes one \(or the two chips of a pair at once\)\.$/ },
    { files: [zeros('a.nvr', 64), zeros('b.nvr', 64)], zone: 'cmos', says: /^2 files were dropped on the CMOS image: it takes one\.$/ },
  ];
  for (const r of refusals) {
    await drop(r.zone || 'rom', r.files);
    assert.match(await page.textContent('#status'), r.says);
    assert.equal(await loaded('even'), 'ibm5162-even.bin');
  }
});

test('the page\'s address sets only what it names: each parameter checked, and passed whole', async () => {
  const cases = [
    { query: '?delay-ms=0%0A--printer%0Acmos/inj.nvr%0A--machine%0Axt',
      says: 'The page\'s address gives delay-ms="0\\n--printer\\ncmos/inj.nvr\\n--machine\\nxt": expected a number of milliseconds.' },
    { query: '?delay-ms=1e3', says: 'The page\'s address gives delay-ms="1e3": expected a number of milliseconds.' },
    { query: '?delay-ms=-5', says: 'The page\'s address gives delay-ms="-5": expected a number of milliseconds.' },
    { query: '?delay-ms=0&delay-ms=9', says: 'The page\'s address gives delay-ms twice.' },
    { query: '?machine=xt', says: 'The page\'s address has a parameter "machine" the page does not know (it knows delay-ms).' },
  ];
  const cmos = cmosImage(mkdtempSync(join(tmpdir(), 'gm-web-')));
  for (const c of cases) {
    await openPage({}, cmos, c.query);
    await startRun();
    assert.equal(await messages(), c.says + '\n', c.query);
    assert.equal(await page.evaluate(() => window.geomatch.status()), undefined, 'a run started');
    assert.equal(await screenText(), '');
    assert.equal(await page.locator('#downloads a').count(), 0, 'a file was written');
  }
  // In range, the number goes to the program, which checks its range itself.
  await openPage({}, null, '?delay-ms=99999');
  assert.equal(await messages(),
    'The page\'s address, delay-ms=99999: expected milliseconds, 0 to 10000\n');
});

test('the keyboard alone reaches every control, and comes back to the program', async () => {
  await openPage({}, cmosImage(mkdtempSync(join(tmpdir(), 'gm-web-'))));
  await startRun(); // a run on a CMOS image offers it as a download at once
  const active = () => page.evaluate(() => {
    const e = document.activeElement;
    return e.id || e.dataset.role || e.getAttribute('download') || e.getAttribute('href') || e.tagName;
  });
  assert.equal(await active(), 'screen', 'a run begins with the focus on the screen');
  // While the screen has the focus, Tab is the program's key.
  await page.keyboard.press('Tab');
  await settle();
  assert.equal(await active(), 'screen');
  assert.equal(await screenText(), new NativeDesk({}, false).run('<Tab>').screen);
  assert.deepEqual(await page.evaluate(() => window.geomatch.typed()), [9]);

  await page.keyboard.press('Control+m');
  const reached = [];
  for (let i = 0; i < 30 && (await active()) !== 'screen'; i++) {
    if ((await active()) !== 'BODY') reached.push(await active()); // the browser's own controls
    await page.keyboard.press('Tab');
  }
  assert.deepEqual(reached, ['rom', 'even', 'odd', 'option', 'cmos', 'segment', 'video', 'sound',
    'forget', 'start', 'machine.nvr', 'LICENSE.txt', 'NOTICES.txt', 'EMSCRIPTEN-NOTICES.txt']);
  assert.equal(await active(), 'screen', 'Tab did not come back to the screen');
  await page.keyboard.press('Control+m');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await active(), 'screen', 'Shift+Tab did not go back to the screen');
  await browser.type(page, 'c');
  assert.equal(await screenText(), new NativeDesk({}, false).run('<Tab>c').screen);
  // Shift+Tab too is the program's: the Tab key's scan code as an extended key.
  await page.keyboard.press('Shift+Tab');
  assert.equal(await active(), 'screen');
  assert.deepEqual(await page.evaluate(() => window.geomatch.typed()), [9, 99, 0, 15]);
  assert.deepEqual(await axeViolations(), []);
  // Once the run has ended, Tab leaves the screen for Start again.
  await browser.type(page, 'cc<Esc>');
  assert.ok(await page.evaluate(() => window.geomatch.ended()));
  await page.keyboard.press('Tab');
  assert.equal(await active(), 'again');
});

test('on a 390-pixel phone the screen fills the width and the on-screen keys install a type', async () => {
  const work = mkdtempSync(join(tmpdir(), 'gm-web-'));
  const cmos = cmosImage(work);
  const desk = new NativeDesk({}, true);
  await page.setViewportSize({ width: 390, height: 844 });
  try {
    await openPage({}, cmos);
    await startRun();
    const box = await page.locator('#screen').boundingBox();
    assert.ok(box.x >= 0 && box.width >= 370 && box.x + box.width <= 390, JSON.stringify(box));
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390));
    const install = ['c', 'c', 'c', '1', 'Down', 'Down', '0', 'y', 'y', 'c'];
    for (const key of install) {
      await page.click(`#keys button[data-key="${key}"]`);
      await settle();
    }
    const n = desk.run('ccc1<Down><Down>0yyc', cmos);
    assert.equal(await screenText(), n.screen);
    assert.deepEqual(await browser.downloaded(page, 'machine.nvr'), desk.file('cmos/machine.nvr'));
    writeFileSync(join(browser.site, '..', 'phone.png'), await page.screenshot({ fullPage: true }));
    assert.deepEqual(await axeViolations(), []);
  } finally {
    await page.setViewportSize({ width: 1280, height: 720 });
  }
  assert.equal(await page.locator('#keys').isVisible(), false, 'the key row shows on a wide screen');
});

test('every key of the program\'s table gives on the page what it gives natively', async () => {
  assert.ok(browser.pageKeys.length >= 24);
  for (const key of browser.pageKeys) {
    const keys = `ccc1<${key.name}>`;
    const n = new NativeDesk({}, false).run(keys);
    await startRun();
    await browser.type(page, keys);
    assert.equal(await screenText(), n.screen, key.name);
  }
});

test('the page met no errors of its own', () => {
  assert.deepEqual(browsed.errors, []);
});
