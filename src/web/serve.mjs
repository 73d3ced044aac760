// Serves the web page's folder on loopback, for trying the page and for its tests.
// Usage: node serve.mjs FOLDER [PORT]   (PORT 0: any free port; the address is printed)
//
// Only regular files of the folder are served, by GET or HEAD, and never through a link that
// leads out of it. A request the server cannot read gets 400 and the server goes on.
import { constants, realpathSync } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8',
};
// The page's own policy (index.html has it too), with what only a header can say: no framing.
const headers = {
  'Content-Security-Policy': "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; " +
    "connect-src 'self'; style-src 'self'; img-src 'self' blob: data:; base-uri 'none'; " +
    "form-action 'none'; frame-ancestors 'none'",
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
};

function refuse(why) {
  console.error(`serve.mjs: ${why}`);
  process.exit(2);
}

const folder = process.argv[2] || '.';
const portText = process.argv[3] || '8080';
if (!/^\d{1,5}$/.test(portText) || Number(portText) > 65535) {
  refuse(`PORT ${portText}: expected a port number, 0 to 65535`);
}
const port = Number(portText);
let root;
try {
  root = realpathSync(folder);
} catch (error) {
  refuse(`${folder}: ${error.code === 'ENOENT' ? 'no such folder' : error.message}`);
}
const inside = root.endsWith(sep) ? root : root + sep;

// A request target as HTTP/1.1 writes a path: "/", then characters of a path (RFC 3986)
// and percent escapes, then perhaps a query (the page reads it; browsers send some of its
// characters unescaped).
const target = /^\/[A-Za-z0-9\-._~!$&'()*+,;=:@%/]*(\?[\x21-\x7e]*)?$/;

// The file a request's target names inside root, or null when it cannot name one: no path,
// characters no path has, bad percent escapes, NUL, or a part that leaves root.
function fileOf(url) {
  if (typeof url !== 'string' || !target.test(url)) return null;
  let path;
  try {
    path = decodeURIComponent(url.replace(/\?.*$/s, ''));
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  const parts = path.split('/').filter((p) => p !== '' && p !== '.');
  if (parts.some((p) => p === '..')) return null;
  if (parts.length === 0) parts.push('index.html');
  return join(root, ...parts);
}

// Sends the file when it is a regular file whose real path lies inside root: a link that
// leads out of the folder, or to anything but a regular file, is not served.
async function send(file, req, res) {
  const real = await realpath(file).catch(() => null);
  if (!real || !real.startsWith(inside) || !(extname(real) in types)) return false;
  // O_NOFOLLOW: the name resolved above cannot have become a link in the meantime;
  // O_NONBLOCK: a named pipe is refused below instead of waited on.
  const flags = constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK;
  const handle = await open(real, flags).catch(() => null);
  if (!handle) return false;
  try {
    if (!(await handle.stat()).isFile()) return false;
    const body = await handle.readFile();
    res.writeHead(200, { ...headers, 'Content-Type': types[extname(real)], 'Cache-Control': 'no-cache' });
    res.end(req.method === 'HEAD' ? undefined : body);
    return true;
  } finally {
    await handle.close();
  }
}

const server = createServer(async (req, res) => {
  try {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { ...headers, Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileOf(req.url);
    if (file === null) {
      res.writeHead(400, headers).end();
    } else if (!(await send(file, req, res))) {
      res.writeHead(404, headers).end();
    }
  } catch {
    if (!res.headersSent) res.writeHead(500, headers);
    res.end();
  }
});
// What the parser cannot read as HTTP gets 400 too, and the connection is closed.
server.on('clientError', (error, socket) => {
  if (!socket.writable || socket.writableEnded) {
    socket.destroy();
    return;
  }
  const lines = Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('');
  socket.end(`HTTP/1.1 400 Bad Request\r\n${lines}Connection: close\r\n\r\n`);
});
server.on('error', (error) => {
  const why = { EADDRINUSE: 'in use by another program', EACCES: 'not allowed for this user' };
  refuse(`port ${port} of 127.0.0.1: ${why[error.code] || error.message}; choose another PORT`);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`GEOMATCH's page: http://127.0.0.1:${server.address().port}/`);
});
