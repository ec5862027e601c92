// The built site from a standard web server: Debian's nginx, started with
// host/web/nginx-site.conf on 127.0.0.1 (listen and root set for the test),
// serves a page that plays, and a second visit takes next to nothing from
// it by HTTP caching alone (the service worker is bypassed).
// Usage: node nginx-test.mjs [--site DIR] [--out DIR]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { chromiumArgs, findChromium, parseOptions } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const options = parseOptions(
  { site: resolve(here, '../../build/web/site'), out: resolve(here, '../../build/web/browser-test') },
  'node nginx-test.mjs [--site DIR] [--out DIR]');
mkdirSync(options.out, { recursive: true });

const nginx = ['/usr/sbin/nginx', '/usr/bin/nginx'].find((p) => { try { readFileSync(p); return true; } catch { return false; } });
if (!nginx) {
  console.error('nginx-test: no nginx (scripts/setup installs nginx-light)');
  process.exit(1);
}
const port = await new Promise((resolvePort) => {
  const probe = createServer().listen(0, '127.0.0.1', () => { const p = probe.address().port; probe.close(() => resolvePort(p)); });
});

// nginx runs from a folder of its own; as root its workers would be
// "nobody" and could not read a tree under root's home.
const dir = mkdtempSync(join(tmpdir(), 'kestomar-nginx-'));
const site = readFileSync(resolve(here, '../../host/web/nginx-site.conf'), 'utf8')
  .replace(/listen \d+;/, `listen 127.0.0.1:${port};`).replace(/root [^;]+;/, `root ${options.site};`);
const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((t) => `  ${t}_temp_path ${dir}/${t};`).join('\n');
writeFileSync(join(dir, 'nginx.conf'), `${process.getuid && process.getuid() === 0 ? 'user root;\n' : ''}worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log;
events { worker_connections 64; }
http {
${temp}
  log_format sent '$status $bytes_sent $request_uri';
  access_log ${dir}/access.log sent;
${site}
}
`);
execFileSync(nginx, ['-p', dir, '-c', join(dir, 'nginx.conf'), '-e', join(dir, 'error.log')], { stdio: 'inherit' });

const lines = () => readFileSync(join(dir, 'access.log'), 'utf8').trim().split('\n').filter(Boolean)
  .map((l) => { const [status, bytes, uri] = l.split(' '); return { status: +status, bytes: +bytes, uri }; });
const profile = mkdtempSync(join(tmpdir(), 'kestomar-chromium-'));
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs(profile) });
let failed = false;
const consoleLines = [];
try {
  const context = await browser.createBrowserContext();
  const base = `http://127.0.0.1:${port}/`;
  const visit = async (name) => {
    const page = await context.newPage();
    page.on('console', (m) => consoleLines.push(`[${name}] console.${m.type()}: ${m.text()}`));
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setBypassServiceWorker', { bypass: true });
    await page.setViewport({ width: 450, height: 800 });
    await page.goto(base);
    await page.waitForFunction(() => window.Module && Module.calledRun &&
      JSON.parse(UTF8ToString(Module._kestomar_state())).screen === 'start' && !Module.kestomar.waiting &&
      FS.analyzePath('/res/music/bgm_area1.mp3').exists, { timeout: 60000 });
    await page.screenshot({ path: join(options.out, `nginx-${name}.png`) });
    await page.close();
  };
  await visit('first');
  const first = lines();
  await visit('second');
  const second = lines().slice(first.length);
  const bytes = second.reduce((sum, l) => sum + l.bytes, 0);
  const check = (ok, what) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    failed ||= !ok;
  };
  check(first.some((l) => /\.wasm$/.test(l.uri) && l.status === 200), `the first visit loads the program from nginx (${first.length} requests)`);
  check(second.some((l) => l.uri === '/' && l.status === 304), `the page revalidates with 304: ${JSON.stringify(second)}`);
  check(bytes < 50000, `a second visit takes ${bytes} bytes (under 50 kB) in ${second.length} requests`);
} catch (error) {
  failed = true;
  console.log(`FAIL ${error.message}`);
} finally {
  await browser.close();
  try { execFileSync(nginx, ['-p', dir, '-c', join(dir, 'nginx.conf'), '-e', join(dir, 'error.log'), '-s', 'stop']); } catch {}
  rmSync(profile, { recursive: true, force: true });
}
if (failed) {
  console.log(consoleLines.join('\n'));
  try { console.log(readFileSync(join(dir, 'error.log'), 'utf8')); } catch {}
}
rmSync(dir, { recursive: true, force: true });
if (failed) process.exit(1);
console.log('nginx test passed');
