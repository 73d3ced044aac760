// The web page in headless Chromium against the native program: the same keys give the same
// screen, the same CMOS image, the same listing files and printer output, the same restart
// report and the same refusals, on the built-in machine and on real BIOS images.
//
// Settings: GM_WEB_SITE (the built page, default build-web/site), GM_NATIVE (the native
// program, default build/src/geomatch), GEOMATCH_TEST_ROMS (the real BIOS images, default
// ../shared/roms), GM_CHROMIUM (the browser, default chromium found on PATH).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.GM_WEB_SITE || join(top, 'build-web/site');
const native = process.env.GM_NATIVE || join(top, 'build/src/geomatch');
const roms = process.env.GEOMATCH_TEST_ROMS || join(top, '../shared/roms');

function findChromium() {
  if (process.env.GM_CHROMIUM) return process.env.GM_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0) return r.stdout.trim();
  }
  throw new Error('no chromium on PATH (set GM_CHROMIUM)');
}

// The machines both programs run on: files by the page's roles.
const machines = [
  { name: 'the built-in AT compatible', files: {} },
  { name: 'an AMI 286 BIOS', files: { rom: join(roms, 'ami-286.bin') } },
  {
    name: 'the IBM AT pair',
    files: { even: join(roms, 'ibm5170-1984-even.bin'), odd: join(roms, 'ibm5170-1984-odd.bin') },
  },
];

// A CMOS image as an emulator keeps it: a valid AT setup made by the native program, with
// bytes outside the checksummed area that an installation must leave alone.
function cmosImage(dir) {
  execFileSync(native, ['--cmos', 'made.nvr', '--keys', ''], { cwd: dir });
  const bytes = readFileSync(join(dir, 'made.nvr'));
  for (let i = 0x34; i < bytes.length; i++) bytes[i] = (i * 7 + 3) & 0xff;
  rmSync(join(dir, 'made.nvr'));
  rmSync(join(dir, 'made.nvr.lock'), { force: true });
  return bytes;
}

// The native program with the page's command line: the files under role folders, as the page
// keeps them, so that messages name the same paths. Each run starts from the CMOS image given.
class NativeDesk {
  constructor(files, withCmos) {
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
    this.args.push('--video', '3', '--printer', 'geomatch.prn');
  }
  run(keys, cmos) {
    if (cmos) writeFileSync(join(this.dir, 'cmos', 'machine.nvr'), cmos);
    const screen = this.dir + '-screen.txt';
    const r = spawnSync(native, [...this.args, '--keys', keys, '--screen', screen],
      { cwd: this.dir, encoding: 'utf8' });
    const out = { status: r.status, stdout: r.stdout, stderr: r.stderr };
    out.screen = existsSync(screen) ? readFileSync(screen, 'utf8') : '';
    rmSync(screen, { force: true });
    return out;
  }
  file(name) { return readFileSync(join(this.dir, name)); }
}

let server;
let origin;
let context;
let page;
const requests = [];
const pageErrors = [];

before(async () => {
  server = spawn(process.execPath, [join(top, 'src/web/serve.mjs'), site, '0']);
  origin = await new Promise((resolveUrl, reject) => {
    server.stdout.on('data', (d) => {
      const m = String(d).match(/http:\/\/[^/\s]+/);
      if (m) resolveUrl(m[0]);
    });
    server.on('exit', () => reject(new Error('the page server stopped')));
  });
  context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'gm-chromium-')), {
    executablePath: findChromium(),
    headless: true,
    acceptDownloads: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = context.pages()[0] || (await context.newPage());
  page.on('request', (r) => requests.push(r.url()));
  page.on('pageerror', (e) => pageErrors.push(e.stack || String(e)));
});

after(async () => {
  await context?.close();
  server?.kill();
});

// The page's key presses for a key script.
function presses(script) {
  const names = {
    enter: 'Enter', esc: 'Escape', tab: 'Tab', bksp: 'Backspace', up: 'ArrowUp', down: 'ArrowDown',
    left: 'ArrowLeft', right: 'ArrowRight', pgup: 'PageUp', pgdn: 'PageDown', home: 'Home',
    end: 'End', ins: 'Insert', del: 'Delete',
  };
  const out = [];
  for (let i = 0; i < script.length;) {
    if (script[i] === '<') {
      const close = script.indexOf('>', i);
      const name = script.slice(i + 1, close).toLowerCase();
      out.push(names[name] || name.toUpperCase());
      i = close + 1;
    } else {
      out.push(script[i]);
      i += 1;
    }
  }
  return out;
}

async function settle() {
  await page.waitForFunction(() => window.geomatch.idle() || window.geomatch.ended(), null,
    { timeout: 30000 });
}

async function type(script) {
  await page.focus('#screen');
  for (const key of presses(script)) {
    await page.keyboard.press(key);
    await settle();
  }
}

// Drops a file on the zone of a role, as a user drags it there.
async function drop(role, name, bytes) {
  await page.evaluate(({ role: r, name: n, data }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(data)], n));
    const zone = document.querySelector(`.drop[data-role="${r}"]`);
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, { role, name, data: Array.from(bytes) });
  await page.waitForSelector(`.drop.loaded[data-role="${role}"]`);
}

async function openPage(files, cmos) {
  await page.goto(origin + '/?delay-ms=0');
  await settle();
  for (const [role, path] of Object.entries(files)) await drop(role, basename(path), readFileSync(path));
  if (cmos) await drop('cmos', 'machine.nvr', cmos);
}

async function startRun() {
  const again = await page.isVisible('#again');
  await page.click(again ? '#again' : '#start');
  await settle();
}

const screenText = () => page.evaluate(() => window.geomatch.screenText());

async function downloaded(name) {
  const [file] = await Promise.all([
    page.waitForEvent('download'),
    page.click(`#downloads a[download="${name}"]`),
  ]);
  return readFileSync(await file.path());
}

for (const machine of machines) {
  test(`web and native agree on ${machine.name}`, async (t) => {
    const work = mkdtempSync(join(tmpdir(), 'gm-web-'));
    const cmos = cmosImage(work);
    const desk = new NativeDesk(machine.files, true);
    await openPage(machine.files, cmos);

    const install = 'ccc1<Down><Down>0yyc';
    let installed;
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
      assert.deepEqual(image, installed);
      assert.notDeepEqual(image, cmos);
      assert.equal(image.length, cmos.length);
      assert.deepEqual(image.subarray(0x34), cmos.subarray(0x34));
    });

    await t.test('a second run shows the installed type', async () => {
      await startRun();
      await type('cc');
      assert.equal(await screenText(), desk.run('cc', installed).screen);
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

test('unusable files are refused with the words of the command line', async () => {
  const work = mkdtempSync(join(tmpdir(), 'gm-web-'));
  writeFileSync(join(work, 'empty.bin'), '');
  const cases = [
    { what: 'an empty BIOS image', files: { rom: join(work, 'empty.bin') } },
    { what: 'an option ROM at no adapter segment', files: { option: join(roms, 'ami-286.bin') }, segment: 'B000' },
  ];
  for (const c of cases) {
    const n = new NativeDesk({ ...c.files, segment: c.segment }, false).run('');
    assert.equal(n.status, 2, c.what);
    await openPage(c.files, null);
    if (c.segment) await page.fill('#segment', c.segment);
    await startRun();
    assert.equal(await page.evaluate(() => window.geomatch.status()), 2, c.what);
    assert.equal(await page.textContent('#messages'), n.stderr, c.what);
  }
});

test('the page met no errors of its own', () => {
  assert.deepEqual(pageErrors, []);
});

test('nothing but the page\'s own files is requested', () => {
  const own = new Set(['/', '/?delay-ms=0', '/index.html', '/page.js', '/page.css', '/geomatch.js',
    '/geomatch.wasm']);
  assert.ok(requests.length > 0);
  for (const url of requests) {
    if (url.startsWith('blob:' + origin + '/') || url.startsWith('data:')) continue;
    assert.ok(url.startsWith(origin + '/'), url);
    assert.ok(own.has(url.slice(origin.length)), url);
  }
});
