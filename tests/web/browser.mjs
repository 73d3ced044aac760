// What the web page's tests and benchmark share: the page served on loopback, Debian's
// Chromium started headless with a new empty profile, and key scripts typed into the page.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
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

// The key presses of a key script (<Name> for a special key, any other character itself).
export function presses(script) {
  const names = {
    enter: 'Enter', esc: 'Escape', tab: 'Tab', bksp: 'Backspace', up: 'ArrowUp', down: 'ArrowDown',
    left: 'ArrowLeft', right: 'ArrowRight', pgup: 'PageUp', pgdn: 'PageDown', home: 'Home',
    end: 'End', ins: 'Insert', del: 'Delete',
  };
  const out = [];
  for (let i = 0; i < script.length;) {
    if (script[i] === '<' && script[i + 1] === '<') {
      out.push('<');
      i += 2;
    } else if (script[i] === '<') {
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
