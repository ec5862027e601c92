// Serves the built page on 127.0.0.1: node serve.mjs [--port N] [--root DIR].
// Files go out gzip-compressed when the browser takes it (compressed once,
// kept in memory), with the types a browser needs for WebAssembly.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const usage = 'usage: node serve.mjs [--port N (default 8080; 0 picks a free one)] [--root DIR (default: the site folder)]';
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
};

export function startServer({ root, port = 8080, host = '127.0.0.1' }) {
  const base = resolve(root);
  const cache = new Map();
  const server = createServer(async (request, response) => {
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
      let body = cache.get(key);
      if (!body) {
        body = await readFile(file);
        if (gzip) body = gzipSync(body, { level: 6 });
        cache.set(key, body);
      }
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        ...(gzip ? { 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' } : {}),
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (error) {
      response.writeHead(500).end(String(error));
    }
  });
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
