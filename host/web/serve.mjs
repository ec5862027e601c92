// Serves the built page on 127.0.0.1: node serve.mjs [--port N] [--root DIR].
// Files go out gzip-compressed when the browser takes it (compressed once,
// kept in memory), with the types a browser needs for WebAssembly. Names
// with a content hash (kestomar.0123456789ab.wasm) are immutable; the rest
// (index.html, sw.js, the manifest) revalidate, with ETag and
// Last-Modified answered by 304. server.bytesSent counts the bodies sent.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';

const usage = 'usage: node serve.mjs [--port N (default 8080; 0 picks a free one)] [--root DIR (default: the site folder)]';
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

const hashed = /\.[0-9a-f]{12}\.[a-z]+$/;

export function startServer({ root, port = 8080, host = '127.0.0.1' }) {
  const base = resolve(root);
  const cache = new Map();
  const server = createServer(async (request, response) => {
    server.requests += 1;
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      let file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) {
        response.writeHead(403).end('forbidden');
        return;
      }
      if ((await stat(file).catch(() => null))?.isDirectory()) file = join(file, 'index.html');
      const info = await stat(file).catch(() => null);
      if (!info?.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found: ' + path);
        return;
      }
      const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      const key = file + ':' + info.mtimeMs + ':' + gzip;
      let entry = cache.get(key);
      if (!entry) {
        const raw = await readFile(file);
        const body = gzip ? gzipSync(raw, { level: 6 }) : raw;
        // One tag per content and encoding, so that a cache never mixes them.
        const tag = '"' + createHash('sha1').update(raw).digest('base64url').slice(0, 20) + (gzip ? '-gz' : '') + '"';
        entry = { body, tag };
        cache.set(key, entry);
      }
      const modified = new Date(Math.floor(info.mtimeMs / 1000) * 1000);
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': hashed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        ETag: entry.tag,
        'Last-Modified': modified.toUTCString(),
        Vary: 'Accept-Encoding',
      };
      const since = Date.parse(request.headers['if-modified-since'] || '');
      const match = request.headers['if-none-match'];
      if (match !== undefined ? match.split(/\s*,\s*/).some((t) => t.replace(/^W\//, '') === entry.tag || t === '*')
        : !Number.isNaN(since) && modified.getTime() <= since) {
        response.writeHead(304, headers).end();
        return;
      }
      response.writeHead(200, { ...headers, 'Content-Length': entry.body.length, ...(gzip ? { 'Content-Encoding': 'gzip' } : {}) });
      if (request.method !== 'HEAD') server.bytesSent += entry.body.length;
      response.end(request.method === 'HEAD' ? undefined : entry.body);
    } catch (error) {
      response.writeHead(500).end(String(error));
    }
  });
  server.bytesSent = 0;
  server.requests = 0;
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolvePromise(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let port = 8080;
  let root = resolve(fileURLToPath(new URL('.', import.meta.url)), '../../build/web/site');
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--help' || args[i] === '-h') { console.log(usage); process.exit(0); }
    else if (args[i] === '--port' && /^\d+$/.test(args[i + 1] || '') && +args[i + 1] < 65536) port = +args[++i];
    else if (args[i] === '--root' && args[i + 1]) root = args[++i];
    else { console.error(`serve.mjs: bad argument '${args[i]}'\n${usage}`); process.exit(2); }
  }
  startServer({ root, port }).then((server) => {
    console.log(`Kestomar: open http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`serve.mjs: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
