// The page's server (src/web/serve.mjs) on a small folder the test makes: what it serves and
// refuses, its headers, that no request ends it, and its one-line refusal of a busy port.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const serve = join(dirname(fileURLToPath(import.meta.url)), '../../src/web/serve.mjs');
const work = mkdtempSync(join(tmpdir(), 'gm-serve-'));
const site = join(work, 'site');
let server;
let port;

before(async () => {
  mkdirSync(join(site, 'sub'), { recursive: true });
  writeFileSync(join(site, 'index.html'), '<!DOCTYPE html><title>t</title>');
  writeFileSync(join(site, 'sub', 'page.js'), '// js');
  writeFileSync(join(work, 'outside.txt'), 'not the page\'s');
  symlinkSync('/etc/passwd', join(site, 'passwd.txt'));
  symlinkSync(join(work, 'outside.txt'), join(site, 'outside.txt'));
  symlinkSync(work, join(site, 'up'));
  symlinkSync('sub/page.js', join(site, 'inside.js'));
  spawnSync('mkfifo', [join(site, 'pipe.txt')]);
  server = spawn(process.execPath, [serve, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  port = await new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = String(d).match(/127\.0\.0\.1:(\d+)/);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', () => reject(new Error('the server stopped')));
  });
});

after(() => server?.kill());

// Sends raw bytes and resolves with the whole answer the server gives before it closes or
// goes quiet.
function raw(request) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    let answer = '';
    socket.setTimeout(2000, () => socket.destroy());
    socket.on('data', (d) => {
      answer += d;
      if (/\r\n\r\n/.test(answer)) socket.end();
    });
    socket.on('close', () => resolve(answer));
    socket.on('error', reject);
    socket.write(request);
  });
}
const get = (path) => raw(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
const statusOf = (answer) => Number((answer.match(/^HTTP\/1\.1 (\d{3})/) || [])[1]);

test('malformed requests get 400 and the server goes on', async () => {
  const requests = [
    'GET /% HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET //[ HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET /%E0%A4%A HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET /index.html%00.js HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET /%2e%2e/outside.txt HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET http://127.0.0.1/index.html HTTP/1.1\r\nHost: x\r\n\r\n',
    'GET * HTTP/1.1\r\nHost: x\r\n\r\n',
    'this is no request\r\n\r\n',
    'GET / HTTP/1.1\r\nno header\r\n\r\n',
  ];
  for (const request of requests) {
    assert.equal(statusOf(await raw(request)), 400, JSON.stringify(request));
    assert.equal(statusOf(await get('/')), 200, 'after ' + JSON.stringify(request));
  }
  assert.equal(server.exitCode, null);
});

test('only regular files inside the folder, never through a link out of it', async () => {
  const cases = [
    { path: '/', status: 200 },
    { path: '/sub/page.js', status: 200 },
    { path: '/inside.js?v=1', status: 200, what: 'a link that stays inside' },
    { path: '/passwd.txt', status: 404, what: 'a link to /etc/passwd' },
    { path: '/outside.txt', status: 404, what: 'a link to a file beside the folder' },
    { path: '/up/outside.txt', status: 404, what: 'a file under a linked folder outside' },
    { path: '/sub', status: 404, what: 'a folder' },
    { path: '/pipe.txt', status: 404, what: 'a named pipe' },
    { path: '/missing.html', status: 404 },
    { path: '/?delay-ms=[1]{2}|^`', status: 200, what: 'a query as browsers send it' },
  ];
  for (const c of cases) {
    const answer = await get(c.path);
    assert.equal(statusOf(answer), c.status, c.what || c.path);
    assert.ok(!answer.includes('root:'), c.path);
  }
  const post = await raw('POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n');
  assert.equal(statusOf(post), 405);
});

test('every answer carries the security headers', async () => {
  const asked = { '/': get('/'), '/missing.html': get('/missing.html'), '/%': get('/%'),
    'no request': raw('this is no request\r\n\r\n') };
  for (const [what, answer] of Object.entries(asked)) {
    const head = (await answer).split('\r\n\r\n')[0].toLowerCase();
    assert.match(head, /\r\ncontent-security-policy: [^\r]*default-src 'none'[^\r]*frame-ancestors 'none'/, what);
    assert.match(head, /\r\nx-content-type-options: nosniff\r\n/, what);
    assert.match(head, /\r\nreferrer-policy: no-referrer\r\n/, what);
  }
});

test('a busy port or a bad PORT is refused in one line with status 2', async () => {
  const busy = createServer();
  await new Promise((resolve) => busy.listen(0, '127.0.0.1', resolve));
  const cases = [
    { port: String(busy.address().port), says: /^serve\.mjs: port \d+ of 127\.0\.0\.1: in use by another program; choose another PORT\n$/ },
    { port: '80x', says: /^serve\.mjs: PORT 80x: expected a port number, 0 to 65535\n$/ },
    { port: '70000', says: /^serve\.mjs: PORT 70000: expected a port number, 0 to 65535\n$/ },
  ];
  for (const c of cases) {
    const r = spawnSync(process.execPath, [serve, site, c.port], { encoding: 'utf8', timeout: 10000 });
    assert.equal(r.status, 2, c.port);
    assert.match(r.stderr, c.says);
    assert.equal(r.stdout, '');
  }
  busy.close();
});
