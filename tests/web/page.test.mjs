// The web page in headless Chromium against the native program: the same keys give the same
// screen, the same CMOS image, the same listing files and printer output and the same restart
// report, on the built-in machine and on real BIOS images.
//
// Settings: GM_WEB_SITE (the built page, default build-web/site), GM_NATIVE (the native
// program, default build/src/geomatch), GEOMATCH_TEST_ROMS (the real BIOS images, default
// ../shared/roms), GM_CHROMIUM (the browser, default chromium found on PATH).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as browser from './browser.mjs';

const { NativeDesk, cmosImage, roms } = browser;

// The machines both programs run on: files by the page's roles.
const machines = [
  { name: 'the built-in AT compatible', files: {} },
  { name: 'an AMI 286 BIOS', files: { rom: join(roms, 'ami-286.bin') } },
  {
    name: 'the IBM AT pair',
    files: { even: join(roms, 'ibm5170-1984-even.bin'), odd: join(roms, 'ibm5170-1984-odd.bin') },
  },
];

let browsed;
let origin;
let page;

before(async () => {
  browsed = await browser.pageInChromium();
  ({ origin, page } = browsed);
});

after(async () => browsed?.close());

const settle = () => browser.settle(page);
const type = (script) => browser.type(page, script);
const openPage = (files, cmos) => browser.openPage(page, origin, files, cmos);
const startRun = () => browser.startRun(page);
const screenText = () => browser.screenText(page);
const downloaded = (name) => browser.downloaded(page, name);

// Waits until the canvas shows exactly the pixels of a --screen-png picture (the canvas blinks,
// the picture is the visible phase). Resolves false when it never does.
async function canvasShows(png) {
  await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    c.getContext('2d').drawImage(img, 0, 0);
    window.wantedPixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  }, png.toString('base64'));
  try {
    await page.waitForFunction(() => {
      const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
      return got.length === window.wantedPixels.length && got.every((v, i) => v === window.wantedPixels[i]);
    }, null, { timeout: 2000, polling: 50 });
    return true;
  } catch {
    return false;
  }
}

for (const machine of machines) {
  test(`web and native agree on ${machine.name}`, async (t) => {
    const work = mkdtempSync(join(tmpdir(), 'gm-web-'));
    const cmos = cmosImage(work);
    const desk = new NativeDesk(machine.files, true);
    await openPage(machine.files, cmos);

    const install = 'ccc1<Down><Down>0yyc';
    let installed;
    let fromPage;
    await t.test('an installation: screen, CMOS image and restart report', async () => {
      await startRun();
      await type(install);
      assert.equal(await screenText(), desk.run(install, cmos).screen);
      const leave = desk.run(install + '<Esc><Esc>', cmos);
      installed = desk.file('cmos/machine.nvr');
      await type('<Esc><Esc>');
      assert.ok(await page.evaluate(() => window.geomatch.ended()));
      assert.equal(await page.evaluate(() => window.geomatch.status()), leave.status);
      assert.ok(leave.stdout.includes('restarted'), leave.stdout);
      assert.equal(await page.textContent('#report'), 'GEOMATCH ended.\n' + leave.stdout.trimEnd());
      const image = await downloaded('machine.nvr');
      fromPage = image;
      assert.deepEqual(image, installed);
      assert.notDeepEqual(image, cmos);
      assert.equal(image.length, cmos.length);
      assert.deepEqual(image.subarray(0x34), cmos.subarray(0x34));
    });

    await t.test('the downloaded image, dropped on a new page, shows the installed type', async () => {
      await openPage(machine.files, fromPage);
      await startRun();
      await type('cc');
      const n = desk.run('cc', installed);
      assert.equal(await screenText(), n.screen);
      assert.ok(await canvasShows(n.png), 'the canvas differs from --screen-png');
    });

    const listings = [
      { what: 'the BIOS table to a file', keys: 'ccc23table.txt<Enter>', file: 'table.txt' },
      { what: 'the catalogue to a file', keys: 'ccc33drives.txt<Enter>', file: 'drives.txt' },
      { what: 'the BIOS table to the printer', keys: 'ccc22', file: 'geomatch.prn' },
    ];
    for (const l of listings) {
      await t.test(l.what, async () => {
        await startRun();
        await type(l.keys);
        assert.equal(await screenText(), desk.run(l.keys, installed).screen);
        assert.deepEqual(await downloaded(l.file), desk.file(l.file));
      });
    }
  });
}

test('more keys, an option ROM and the monochrome screen look as they do natively', async () => {
  const cases = [
    { what: 'F1', keys: 'ccc<F1>', video: '3', files: {} },
    { what: 'End, Home, PgDn and PgUp', keys: 'ccc1<End><Home><PgDn><PgDn><PgUp>', video: '3', files: {} },
    { what: 'Backspace in a file name', keys: 'ccc23tabx<Bksp>le.txt<Enter>', video: '3', files: {} },
    { what: 'an option ROM at C800', keys: 'cc', video: '3', segment: 'C800',
      files: { rom: join(roms, 'ami-286.bin'), option: join(roms, 'ibm5160-1982.bin') } },
    { what: 'mode 7', keys: 'ccc1<Down>', video: '7', files: {} },
  ];
  for (const c of cases) {
    const n = new NativeDesk({ ...c.files, segment: c.segment }, false, c.video).run(c.keys);
    assert.equal(n.status, 0, c.what + ': ' + n.stderr);
    await openPage(c.files, null);
    if (c.segment) await page.fill('#segment', c.segment);
    await page.selectOption('#video', c.video);
    await startRun();
    await type(c.keys);
    assert.equal(await screenText(), n.screen, c.what);
    assert.ok(await canvasShows(n.png), c.what + ': the canvas differs from --screen-png');
  }
});

test('the screen blinks, and with sound allowed the tunes reach the speaker', async () => {
  await openPage({}, null);
  // The title's prompt blinks: the canvas takes two looks while the program waits.
  const frame = () => page.evaluate(() => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
    let h = 0;
    for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + 3 * d[i + 1] + 7 * d[i + 2]) | 0;
    return h;
  });
  const looks = new Set();
  for (let i = 0; i < 20 && looks.size < 2; i++) {
    looks.add(await frame());
    await page.waitForTimeout(60);
  }
  assert.equal(looks.size, 2);
  await page.check('#sound');
  await startRun();
  await type('cc');
  const tones = await page.evaluate(() => window.geomatch.tones());
  assert.ok(tones.some((hz) => hz > 0), String(tones));
  assert.equal(tones.at(-1), 0, 'the speaker is switched off after the tune');
});

test('the page met no errors of its own', () => {
  assert.deepEqual(browsed.errors, []);
});

test('nothing but the page\'s own files is requested', () => {
  const own = new Set(['/', '/?delay-ms=0', '/index.html', '/keys.js', '/files.js', '/page.js',
    '/page.css', '/geomatch.js', '/geomatch.wasm']);
  assert.ok(browsed.requests.length > 0);
  for (const url of browsed.requests) {
    if (url.startsWith('blob:' + origin + '/') || url.startsWith('data:')) continue;
    assert.ok(url.startsWith(origin + '/'), url);
    assert.ok(own.has(url.slice(origin.length)), url);
  }
});
