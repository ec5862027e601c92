// Figures of the web build: what the page downloads (raw and gzip, as
// serve.mjs sends it), the time from navigation to the first drawn frame,
// and frames per second in headless Chromium at the start screen and in
// play, beside the desktop program on the same machine; and on the phone
// profile (390x844 at pixel ratio 3, the CPU slowed 4x, a 9 Mbit/s link with
// 60 ms of latency): the bytes before the first frame and its time on the
// first and the second visit, and stage 25's frames per second and skipped
// animation frames.
// Usage: node bench/web/figures.mjs [--site DIR] [--res DIR] [--desktop PROGRAM] [--only phone]
// (run scripts/web --build-only and the release build first).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import puppeteer from '../../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';
import { startServer } from '../../host/web/serve.mjs';
import { chromiumArgs, findChromium, phoneViewport } from '../../tests/web/support.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const options = {
  site: join(root, 'build/web/site'),
  res: join(root, 'build/release/res'),
  desktop: join(root, 'build/release/host/desktop/kestomar'),
  only: '',
};
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || !process.argv[i + 1]) {
    console.error('usage: node bench/web/figures.mjs [--site DIR] [--res DIR] [--desktop PROGRAM] [--only phone]');
    process.exit(2);
  }
  options[key] = key === 'only' ? process.argv[i + 1] : resolve(process.argv[i + 1]);
}

const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';
const gz = (buffer) => gzipSync(buffer, { level: 6 }).length;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The site's files under their hashed names, where the build gives them.
function siteFile(name) {
  const index = readFileSync(join(options.site, 'index.html'), 'utf8');
  const map = /var kestomarSite = (\{.*?\});<\/script>/.exec(index);
  return join(options.site, (map && JSON.parse(map[1]).files[name]) || name);
}

function sizes() {
  const groups = { wasm: ['kestomar.wasm'], javascript: ['kestomar.js', 'kestomar-page.js', 'phone.js', 'res.js', 'res-en.js', 'index.html'],
    data: ['res.data', 'res-en.data'], 'later (after 1st frame)': ['res-later.data', 'res-later.js', 'res-en-later.data', 'res-en-later.js'],
    'music (after 1st frame)': ['res-music.data', 'res-music.js'],
    'zh (zh only)': ['res-zh.data', 'res-zh.js', 'res-zh-later.data', 'res-zh-later.js'],
    'ja (ja only)': ['res-ja.data', 'res-ja.js', 'res-ja-later.data', 'res-ja-later.js'] };
  console.log('download (an English page loads wasm, javascript and data before its first frame, then the later screens and the music):');
  let raw = 0, zipped = 0;
  for (const [name, files] of Object.entries(groups)) {
    let r = 0, g = 0;
    for (const file of files) {
      let body;
      try {
        body = readFileSync(siteFile(file));
      } catch {
        continue; // a build without that package
      }
      r += body.length;
      g += gz(body);
    }
    if (!name.includes('only')) { raw += r; zipped += g; }
    console.log(`  ${name.padEnd(24)} ${mb(r).padStart(9)} raw ${mb(g).padStart(9)} gzip`);
  }
  console.log(`  ${'total (en)'.padEnd(24)} ${mb(raw).padStart(9)} raw ${mb(zipped).padStart(9)} gzip`);
  // What takes the room in the data, by folder of res/.
  const byFolder = new Map();
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) { walk(path); continue; }
      const rel = relative(options.res, path).split('/');
      if (rel[0] === 'font' && (rel[1] === 'zh' || rel[1] === 'ja')) continue;
      const key = rel[0] === 'font' ? 'font/' + rel[1] : rel[0];
      const body = readFileSync(path);
      const [r, g] = byFolder.get(key) || [0, 0];
      byFolder.set(key, [r + body.length, g + gz(body)]);
    }
  };
  walk(options.res);
  console.log('  data by folder of res/ (largest first):');
  for (const [key, [r, g]] of [...byFolder].sort((a, b) => b[1][0] - a[1][0]).slice(0, 8)) {
    console.log(`    ${key.padEnd(18)} ${mb(r).padStart(9)} raw ${mb(g).padStart(9)} gzip`);
  }
}

async function state(page) {
  return page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(UTF8ToString(Module._kestomar_state())) : {}));
}

async function waitFor(page, test, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const s = await state(page);
    if (test(s)) return s;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('timed out; state ' + JSON.stringify(await state(page)));
}

// Frames drawn per second over `seconds`, and the page's milliseconds per frame.
async function rate(page, seconds) {
  const a = await state(page);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = await state(page);
  const frames = b.frames - a.frames;
  return { fps: frames / ((Date.now() - t0) / 1000), ms: (b.frameMs - a.frameMs) / Math.max(frames, 1), screen: b.screen };
}

async function browserFigures() {
  const server = await startServer({ root: options.site, port: 0 });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = mkdtempSync(join(tmpdir(), 'kestomar-figures-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs(profile) });
  try {
    const firsts = [];
    for (let run = 0; run < 5; ++run) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 450, height: 800 });
      await page.goto(base);
      await page.waitForFunction(() => window.Module && Module.kestomar.firstFrameAt !== null, { timeout: 30000 });
      firsts.push(await page.evaluate(() => Module.kestomar.firstFrameAt));
      await context.close();
    }
    console.log(`first drawn frame after navigation (local server, fresh profile, 5 loads): median ${median(firsts).toFixed(0)} ms, ` +
      `slowest ${Math.max(...firsts).toFixed(0)} ms`);

    for (const viewport of [{ width: 450, height: 800 }, { width: 640, height: 1136 }]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      await page.goto(base + '?autoplay-until=1&autoplay-speed=1&mute');
      await waitFor(page, (s) => s.screen === 'start', 30);
      const idle = await rate(page, 3);
      await waitFor(page, (s) => s.screen === 'playing', 90);
      await new Promise((r) => setTimeout(r, 3000)); // opponents on the road
      const play = await rate(page, 10);
      console.log(`headless Chromium ${viewport.width}x${viewport.height}: start screen ${idle.fps.toFixed(1)} fps ` +
        `(${idle.ms.toFixed(2)} ms a frame in the page); stage 1 in play ${play.fps.toFixed(1)} fps (${play.ms.toFixed(2)} ms a frame)`);
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// Counts the browser's animation frames and the gaps between them, as the
// page cannot skip or lose one unseen.
function countAnimationFrames() {
  window.figures = { ticks: 0, gaps: 0 };
  let last = 0;
  const tick = (now) => {
    figures.ticks += 1;
    if (last && now - last > 25) figures.gaps += 1;
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

async function phonePage(context) {
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await page.setViewport(phoneViewport);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 2e6 / 8 });
  await page.evaluateOnNewDocument(countAnimationFrames);
  return page;
}

// Bytes over the network (headers included) of what had arrived by the first frame.
async function firstFrame(page, path) {
  await page.goto(base() + path);
  await page.waitForFunction(() => window.Module && Module.kestomar.firstFrameAt !== null, { timeout: 120000, polling: 50 });
  return page.evaluate(() => {
    const at = Module.kestomar.firstFrameAt;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const bytes = entries.filter((e) => e.responseEnd <= at).reduce((sum, e) => sum + (e.transferSize || 0), 0);
    return { at, bytes };
  });
}

let phoneBase = '';
const base = () => phoneBase;

async function phoneFigures(save) {
  const server = await startServer({ root: options.site, port: 0 });
  phoneBase = `http://127.0.0.1:${server.address().port}/`;
  const profile = mkdtempSync(join(tmpdir(), 'kestomar-figures-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs(profile) });
  try {
    const context = await browser.createBrowserContext();
    let page = await phonePage(context);
    const first = await firstFrame(page, '?mute');
    // The later packages, the music and the worker's copies settle.
    await page.waitForFunction(() => !Module.kestomar.waiting && FS.analyzePath('/res/music/bgm_area1.mp3').exists,
      { timeout: 120000 });
    await page.waitForFunction(() => !('serviceWorker' in navigator) || !window.kestomarSite || Module.kestomar.offlineReady,
      { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 3000));
    await page.close();
    page = await phonePage(context);
    const sentBefore = server.bytesSent || 0;
    const second = await firstFrame(page, '?mute');
    await new Promise((r) => setTimeout(r, 3000));
    const sent = (server.bytesSent || 0) - sentBefore;
    console.log(`phone profile: before the first frame ${mb(first.bytes)} transferred, first frame at ` +
      `${(first.at / 1000).toFixed(2)} s; second visit ${(second.bytes / 1024).toFixed(1)} kB before its first frame ` +
      `(${(sent / 1024).toFixed(1)} kB of bodies from the server in all), first frame at ${(second.at / 1000).toFixed(2)} s`);
    await page.close();
    if (!save) return;
    page = await phonePage(context);
    await page.goto(phoneBase + '?mute');
    await waitFor(page, (s) => s.screen === 'start', 120);
    const stored = readFileSync(join(save, 'UserDefault.sqlite')).toString('base64');
    await page.evaluate(async (data) => {
      FS.writeFile('/save/UserDefault.sqlite', Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
      await new Promise((resolveSync, rejectSync) => FS.syncfs(false, (e) => (e ? rejectSync(e) : resolveSync())));
    }, stored);
    await page.goto(phoneBase + '?autoplay-from=25&autoplay-until=25&autoplay-speed=1&mute');
    await waitFor(page, (s) => s.screen === 'playing', 240);
    await new Promise((r) => setTimeout(r, 5000));
    const read = () => page.evaluate(() => ({ frames: JSON.parse(UTF8ToString(Module._kestomar_state())).frames, ...figures }));
    const a = await read();
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, 10000));
    const b = await read();
    const seconds = (Date.now() - t0) / 1000;
    const frames = b.frames - a.frames;
    const ticks = b.ticks - a.ticks;
    console.log(`phone profile: stage 25 in play ${(frames / seconds).toFixed(1)} fps over ${seconds.toFixed(0)} s; ` +
      `${ticks - frames} of ${ticks} animation frames skipped by the page, ${b.gaps - a.gaps} gaps over 25 ms`);
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// A save with the final stage open, left by the desktop program's built-in player.
function finalStageSave() {
  const save = mkdtempSync(join(tmpdir(), 'kestomar-figures-save-'));
  execFileSync(options.desktop, ['--headless', '--autoplay-until', '24', '--mute', '--save-dir', save], { stdio: 'ignore' });
  return save;
}

const parseClock = (text) => text.split(':').reduce((total, part) => total * 60 + Number(part), 0);

// The busiest story stage (the final one: the most entries) played by the
// built-in player, every frame drawn, in the page and in the desktop program.
async function busiestStage(save) {
  const server = await startServer({ root: options.site, port: 0 });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = mkdtempSync(join(tmpdir(), 'kestomar-figures-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs(profile) });
  const stored = readFileSync(join(save, 'UserDefault.sqlite')).toString('base64');
  try {
    for (const viewport of [{ width: 450, height: 800 }, { width: 640, height: 1136 }]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      await page.goto(base + '?mute');
      await waitFor(page, (s) => s.screen === 'start', 30);
      await page.evaluate(async (data) => {
        FS.writeFile('/save/UserDefault.sqlite', Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
        await new Promise((resolveSync, rejectSync) => FS.syncfs(false, (e) => (e ? rejectSync(e) : resolveSync())));
      }, stored);
      await page.goto(base + '?autoplay-from=25&autoplay-until=25&autoplay-speed=1&mute');
      await waitFor(page, (s) => s.screen === 'playing', 120);
      await new Promise((r) => setTimeout(r, 5000));
      const play = await rate(page, 20);
      console.log(`headless Chromium ${viewport.width}x${viewport.height}: stage 25 in play ${play.fps.toFixed(1)} fps ` +
        `(${play.ms.toFixed(2)} ms a frame in the page)`);
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  const line = execFileSync(options.desktop, ['--headless', '--autoplay-from', '25', '--autoplay-until', '25',
    '--autoplay-draw-every', '1', '--mute', '--save-dir', save]).toString().trim().split('\n').pop();
  const game = /game time ([\d:.]+)/.exec(line);
  const wall = /wall time ([\d:.]+)/.exec(line);
  if (game && wall) {
    console.log(`desktop program, offscreen 640x1136, unthrottled: stage 25 (and the ending) every frame drawn at ` +
      `${(parseClock(game[1]) * 60 / parseClock(wall[1])).toFixed(0)} fps`);
  } else {
    console.log('desktop program, stage 25: ' + line);
  }
}

function desktopFigures() {
  try {
    statSync(options.desktop);
  } catch {
    console.log(`desktop: no program at ${options.desktop} (build the release preset)`);
    return;
  }
  const save = mkdtempSync(join(tmpdir(), 'kestomar-figures-save-'));
  try {
    const frames = 600;
    const t0 = process.hrtime.bigint();
    execFileSync(options.desktop, ['--headless', '--frames', String(frames), '--mute', '--save-dir', save], { stdio: 'ignore' });
    const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
    console.log(`desktop program, offscreen 640x1136, unthrottled, every frame drawn: start screen ${(frames / seconds).toFixed(0)} fps ` +
      '(process start included)');
    const line = execFileSync(options.desktop, ['--headless', '--autoplay-until', '1', '--save-dir', save + '/play'])
      .toString().trim().split('\n').pop();
    console.log(`desktop program, stage 1 by the built-in player (one frame in 30 drawn): ${line}`);
  } finally {
    rmSync(save, { recursive: true, force: true });
  }
}

async function phoneOnly() {
  let save = null;
  try {
    statSync(options.desktop);
    save = finalStageSave();
  } catch (error) {
    console.log('phone profile, stage 25: no save with it open (' + error.message + ')');
  }
  try {
    await phoneFigures(save);
  } finally {
    if (save) rmSync(save, { recursive: true, force: true });
  }
}

if (options.only === 'phone') {
  await phoneOnly();
  process.exit(0);
}
sizes();
await phoneOnly();
await browserFigures();
desktopFigures();
try {
  statSync(options.desktop);
  const save = finalStageSave();
  try {
    await busiestStage(save);
  } finally {
    rmSync(save, { recursive: true, force: true });
  }
} catch (error) {
  console.log('the busiest stage: ' + error.message);
}
