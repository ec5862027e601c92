// The web build in a real browser: headless Chromium (Debian's, found on
// PATH) loads the page from the local server and is checked from pixels of
// its screenshots and from the game's own state (Module._kestomar_state).
// Screens go to --out; a failed check prints the console and saves a
// screenshot there. Usage: node browser-test.mjs [--site DIR] [--out DIR]
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServer } from '../../host/web/serve.mjs';
import {
  findChromium, chromiumArgs, decodePng, evaluateWithoutGesture, parseOptions, phoneViewport, pixel,
} from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const options = parseOptions(
  { site: resolve(here, '../../build/web/site'), out: resolve(here, '../../build/web/browser-test') },
  'node browser-test.mjs [--site DIR] [--out DIR]');
mkdirSync(options.out, { recursive: true });
for (const old of readdirSync(options.out).filter((name) => name.startsWith('failure-'))) {
  rmSync(join(options.out, old));
}

const consoleLines = [];
const errors = [];
let failures = 0;
let current = null; // the page whose screen a failure saves

function watch(page, name) {
  page.on('console', (message) => {
    const line = `[${name}] console.${message.type()}: ${message.text()}`;
    consoleLines.push(line);
    if (message.type() === 'error') errors.push(line);
  });
  page.on('pageerror', (error) => {
    consoleLines.push(`[${name}] page error: ${error.message}`);
    errors.push(`[${name}] page error: ${error.message}`);
  });
  return page;
}

// The game's state, and whether the page still holds input for its later packages.
const stateExpression = '(window.Module && Module.calledRun ? Object.assign(JSON.parse(UTF8ToString(Module._kestomar_state())), ' +
  '{ waiting: Module.kestomar.waiting }) : {})';
async function state(page) {
  return page.evaluate(stateExpression);
}

async function waitFor(page, what, test, seconds = 30) {
  const until = Date.now() + seconds * 1000;
  let last = {};
  while (Date.now() < until) {
    last = await state(page);
    if (test(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what}: not within ${seconds} s; last state ${JSON.stringify(last)}`);
}

const onScreen = (page, screen, seconds) => waitFor(page, `screen "${screen}"`, (s) => s.screen === screen && !s.waiting, seconds);

async function shot(page, name) {
  const png = await page.screenshot({ path: join(options.out, name + '.png') });
  return decodePng(Buffer.from(png));
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function step(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`FAIL ${name}: ${error.message}`);
    if (current) {
      const file = join(options.out, 'failure-' + name.replace(/[^a-z0-9]+/gi, '-') + '.png');
      await current.screenshot({ path: file }).catch(() => {});
      console.log(`     screenshot: ${file}`);
    }
  }
}

// Share of pixels that differ clearly between two screenshots of one size.
function changedShare(a, b) {
  let changed = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 48) changed += 1;
  }
  return changed / (a.width * a.height);
}

// The native program that verifies the page's runs, and the runs it recorded.
const nativeProgram = process.env.KESTOMAR_NATIVE ||
  ['debug', 'release', 'clang'].map((p) => resolve(here, `../../build/${p}/host/desktop/kestomar`)).find(existsSync);
const keptRuns = resolve(here, '../replay/runs');

// The offset of the claimed coins in a replay file (see Classes/Replay/ReplayFile.cpp).
function claimedCoinsAt(bytes) {
  const version = bytes[6];
  const language = bytes[6 + 1 + version + 8];
  return 6 + 1 + version + 8 + 1 + language + 2 + 1 + 4 + 1 + 4 + 2 + 1 + 1 + 1;
}

const viewport = { width: 450, height: 800, deviceScaleFactor: 1, hasTouch: true };
const server = await startServer({ root: options.site, port: 0 });
const base = `http://127.0.0.1:${server.address().port}/`;
const profile = mkdtempSync(join(tmpdir(), 'kestomar-chromium-'));
const browser = await puppeteer.launch({
  executablePath: findChromium(),
  headless: true,
  args: chromiumArgs(profile),
});

async function openPage(context, name, path) {
  const page = watch(await context.newPage(), name);
  await page.setViewport(viewport);
  current = page;
  await page.goto(base + path);
  return page;
}

try {
  // A fresh save: the built-in player wins stage 1; the progress it left
  // survives a reload and a closed tab.
  const saves = await browser.createBrowserContext();
  let page = await openPage(saves, 'autoplay', '?autoplay-until=1');
  let won = {};
  await step('the built-in player wins stage 1', async () => {
    await onScreen(page, 'playing', 60);
    await new Promise((r) => setTimeout(r, 1500));
    await shot(page, 'play');
    await onScreen(page, 'victory', 180);
    await shot(page, 'victory');
    won = await waitFor(page, 'the player to finish', (s) => s.autoplay !== 'playing', 60);
    check(won.autoplay === 0, `the player ended with status ${won.autoplay}`);
    check(won.stars1 >= 1 && won.unlocked >= 2 && won.coins > 0, `after the win: ${JSON.stringify(won)}`);
    check(won.storageKept, 'the page says the save folder is not kept');
  });

  await step('the run played in the page is kept and verifies natively', async () => {
    const replays = await page.evaluate(() => kestomarReplays.state());
    check(replays.kept.length === 1 && /stage1\.ksr$/.test(replays.kept[0]), `kept: ${JSON.stringify(replays)}`);
    const bytes = await page.evaluate((name) => Array.from(kestomarReplays.kept(name)), replays.kept[0]);
    check(nativeProgram, 'no native build of kestomar to verify with');
    const file = join(options.out, 'page-stage1.ksr');
    writeFileSync(file, Buffer.from(bytes));
    const run = spawnSync(nativeProgram, ['--verify', file], { encoding: 'utf8', timeout: 60000 });
    check(run.status === 0, `native --verify exited ${run.status}: ${run.stdout}${run.stderr}`);
    const tampered = Buffer.from(bytes);
    tampered[claimedCoinsAt(tampered)] ^= 1;
    writeFileSync(file, tampered);
    const refused = spawnSync(nativeProgram, ['--verify', file], { encoding: 'utf8', timeout: 60000 });
    check(refused.status === 1, `a tampered page run: native --verify exited ${refused.status}: ${refused.stdout}`);
  });

  await step('native runs verify in the page; a tampered claim or another game\'s data do not', async () => {
    for (const name of ['player-stage5-boss.ksr', 'player-stage26-unlimited.ksr', 'monkey-3.ksr']) {
      const bytes = Array.from(readFileSync(join(keptRuns, name)));
      const answer = await page.evaluate((b) => kestomarReplays.verify(new Uint8Array(b)), bytes);
      check(answer.status === 'match', `${name}: ${JSON.stringify(answer)}`);
      if (name !== 'player-stage5-boss.ksr') continue;
      const coins = bytes.slice();
      coins[claimedCoinsAt(coins)] ^= 1;
      const tampered = await page.evaluate((b) => kestomarReplays.verify(new Uint8Array(b)), coins);
      check(tampered.status === 'mismatch' && /coins/.test(tampered.message), `tampered: ${JSON.stringify(tampered)}`);
      const foreign = bytes.slice();
      foreign[6 + 1 + foreign[6]] ^= 1; // the data hash's first byte
      const other = await page.evaluate((b) => kestomarReplays.verify(new Uint8Array(b)), foreign);
      check(other.status === 'bad' && /other game data/.test(other.message), `other data: ${JSON.stringify(other)}`);
    }
    await onScreen(page, 'start', 20);
  });

  await step('a native run plays on the canvas and ends as recorded', async () => {
    const bytes = Array.from(readFileSync(join(keptRuns, 'player-stage1-quiet.ksr')));
    await page.evaluate((b) => kestomarReplays.watch(new Uint8Array(b), 16), bytes);
    const until = Date.now() + 60000;
    let answer = {};
    while (Date.now() < until) {
      answer = await page.evaluate(() => kestomarReplays.state());
      if (answer.status !== 'playing') break;
      await new Promise((r) => setTimeout(r, 200));
    }
    check(answer.status === 'match', `watched: ${JSON.stringify(answer)}`);
    await shot(page, 'replay-end');
    await onScreen(page, 'start', 20);
  });

  await step('after a reload the start screen is drawn, stage 2 is open and the coins are kept', async () => {
    await page.goto(base);
    const start = await onScreen(page, 'start', 20);
    check(start.unlocked >= 2 && start.coins === won.coins, `after the reload: ${JSON.stringify(start)}`);
    await new Promise((r) => setTimeout(r, 1000));
    const image = await shot(page, 'start');
    const sky = pixel(image, 0.5, 0.02);
    const road = pixel(image, 0.5, 0.55);
    check(sky[2] > sky[0] + 30, `the sky at the top is not blue: ${sky}`);
    check(road[0] > 150 && road[0] > road[2] + 30, `the road in the middle is not drawn: ${road}`);
    // The music not needed by the first screen comes after it.
    await page.waitForFunction(() => FS.analyzePath('/res/music/bgm_area1.mp3').exists, { timeout: 10000 });
  });

  await step('a click leads to the stage list, Escape and the browser\'s Back lead back, Back on the start screen starts the game again', async () => {
    const start = await shot(page, 'start-again');
    await page.mouse.click(viewport.width / 2, viewport.height * 0.45);
    await onScreen(page, 'area page', 10);
    await new Promise((r) => setTimeout(r, 1200));
    const list = await shot(page, 'stage-list');
    const share = changedShare(start, list);
    check(share > 0.3, `the stage list looks like the start screen (${(share * 100).toFixed(0)}% changed)`);
    await page.keyboard.press('Escape');
    await onScreen(page, 'start', 10);
    await page.mouse.click(viewport.width / 2, viewport.height * 0.45);
    await onScreen(page, 'area page', 10);
    await page.evaluate(() => history.back());
    await onScreen(page, 'start', 10);
    // Back on the start screen quits the game, and the page starts it again.
    const before = await state(page);
    await page.keyboard.press('Escape');
    await waitFor(page, 'the game to start again', (s) => s.launches === before.launches + 1 && s.screen === 'start', 10);
    await page.mouse.click(viewport.width / 2, viewport.height * 0.45);
    await onScreen(page, 'area page', 10);
  });

  await step('the progress outlives a closed tab', async () => {
    await page.close();
    page = await openPage(saves, 'reopened', '');
    const start = await onScreen(page, 'start', 20);
    check(start.unlocked >= 2 && start.coins === won.coins, `in a new tab: ${JSON.stringify(start)}`);
    await page.close();
  });
  await saves.close();

  // Hiding the tab during play is the background step: the pause overlay.
  // The screen's wake lock is spied on: held in play, let go on the pause.
  const hiding = await browser.createBrowserContext();
  page = watch(await hiding.newPage(), 'hidden-tab');
  current = page;
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(() => {
    window.wakeLocks = { held: 0, requests: 0 };
    Object.defineProperty(navigator, 'wakeLock', { value: { request: async () => {
      wakeLocks.requests += 1;
      wakeLocks.held += 1;
      const sentinel = new EventTarget();
      let released = false;
      sentinel.release = async () => {
        if (!released) { released = true; wakeLocks.held -= 1; sentinel.dispatchEvent(new Event('release')); }
      };
      return sentinel;
    } } });
  });
  await page.goto(base + '?autoplay-until=1');
  await step('a hidden tab during play shows the pause overlay; the screen is kept on in play only', async () => {
    await onScreen(page, 'playing', 60);
    await page.waitForFunction(() => wakeLocks.held === 1, { timeout: 3000 }).catch(() => {});
    const inPlay = await page.evaluate(() => wakeLocks);
    check(inPlay.held === 1, `wake locks held in play: ${JSON.stringify(inPlay)}`);
    const other = await hiding.newPage();
    await other.bringToFront();
    const hidden = await waitFor(page, 'the tab to be hidden', (s) => s.background, 10);
    check(hidden.screen === 'paused', `hidden during play: ${JSON.stringify(hidden)}`);
    const paused = await page.evaluate(() => wakeLocks);
    check(paused.held === 0, `wake locks held on the pause: ${JSON.stringify(paused)}`);
    await page.bringToFront();
    const back = await waitFor(page, 'the tab to be shown', (s) => !s.background, 10);
    check(back.screen === 'paused', `shown again: ${JSON.stringify(back)}`);
    await shot(page, 'paused');
    // The built-in player plays on: the screen is kept on again.
    await onScreen(page, 'playing', 10);
    await page.waitForFunction(() => wakeLocks.held === 1, { timeout: 3000 }).catch(() => {});
    const again = await page.evaluate(() => wakeLocks);
    check(again.held === 1 && again.requests === 2, `wake locks when play goes on: ${JSON.stringify(again)}`);
    await other.close();
  });
  await hiding.close();

  // No storage at all (some private windows): the game plays, and says once
  // that progress will not be kept. A finger works as a mouse does.
  const refused = await browser.createBrowserContext();
  page = watch(await refused.newPage(), 'no-storage');
  current = page;
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(() => {
    const refuse = () => { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
    Object.defineProperty(window, 'indexedDB', { value: { open: refuse, deleteDatabase: refuse } });
  });
  await page.goto(base);
  await step('with storage refused the game plays and says so once', async () => {
    const start = await onScreen(page, 'start', 20);
    check(!start.storageKept, `the page claims to keep saves: ${JSON.stringify(start)}`);
    const notice = await page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
    check(/will not be kept/.test(notice), `no notice about saves: "${notice}"`);
  });

  await step('of two fingers the first one plays', async () => {
    const cdp = await page.createCDPSession();
    const finger = (id, x) => ({ x, y: viewport.height * 0.45, id });
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await touch('touchStart', [finger(1, viewport.width / 2)]);
    await touch('touchStart', [finger(1, viewport.width / 2), finger(2, viewport.width * 0.8)]);
    await touch('touchEnd', [finger(2, viewport.width * 0.8)]); // the point that ends
    await new Promise((r) => setTimeout(r, 800));
    check((await state(page)).screen === 'start', 'a tap of the second finger left the start screen');
    await touch('touchEnd', [finger(1, viewport.width / 2)]);
    await onScreen(page, 'area page', 10);
  });

  await step('the network state follows the browser\'s', async () => {
    check((await state(page)).online, 'offline from the start');
    await page.setOfflineMode(true);
    await waitFor(page, 'the game to see the network gone', (s) => !s.online, 5);
    await page.setOfflineMode(false);
    await waitFor(page, 'the game to see the network back', (s) => s.online, 5);
  });

  await step('the canvas follows a resize into landscape at pixel ratio 2, with bars', async () => {
    await page.setViewport({ width: 1000, height: 560, deviceScaleFactor: 2, hasTouch: true });
    await new Promise((r) => setTimeout(r, 800));
    const size = await page.$eval('#canvas', (c) => [c.width, c.height]);
    check(size[0] === 2000 && size[1] === 1120, `drawing buffer ${size}`);
    const image = await shot(page, 'landscape');
    const bar = pixel(image, 0.05, 0.5);
    const game = pixel(image, 0.5, 0.5);
    check(bar[0] + bar[1] + bar[2] < 30, `no bar at the side: ${bar}`);
    check(game[0] + game[1] + game[2] > 90, `no game in the middle: ${game}`);
  });
  await refused.close();

  // A storage that reads but refuses writes (a full quota): the first copy
  // that fails says so once, and the game goes on.
  const full = await browser.createBrowserContext();
  page = watch(await full.newPage(), 'quota');
  current = page;
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(() => {
    IDBObjectStore.prototype.put = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  });
  await page.goto(base);
  await step('a full storage is told once and the game goes on', async () => {
    const start = await onScreen(page, 'start', 20);
    check(start.storageKept, 'reading the empty storage failed');
    const other = await full.newPage(); // hiding the tab copies the saves
    await other.bringToFront();
    await waitFor(page, 'the failed copy', (s) => !s.storageKept, 10);
    await page.bringToFront();
    await other.close();
    const notice = await page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
    check(/will not be kept/.test(notice), `no notice about saves: "${notice}"`);
    await page.mouse.click(viewport.width / 2, viewport.height * 0.45);
    await onScreen(page, 'area page', 10);
  });
  await full.close();

  // A phone: touch only, and sound by the browser's rule. The state is read
  // without a gesture: puppeteer's own evaluate would lend the page one.
  const phone = await browser.createBrowserContext();
  page = watch(await phone.newPage(), 'phone');
  current = page;
  await page.setViewport(phoneViewport);
  const cdp = await page.createCDPSession();
  const quietly = (expression) => evaluateWithoutGesture(cdp, expression);
  const quietState = () => quietly(stateExpression);
  const until = async (what, test, seconds) => {
    const end = Date.now() + seconds * 1000;
    let last;
    while (Date.now() < end) {
      last = await test();
      if (last === true) return;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`${what}: not within ${seconds} s (${JSON.stringify(last)})`);
  };
  await page.goto(base + '?fbclid=IwAR0x&utm_source=share&lang=fr&verbose=no');
  await step('a shared link with keys of others and a language the game lacks plays, in the browser\'s language', async () => {
    await until('the start screen', async () => { const s = await quietState(); return (s.screen === 'start' && !s.waiting) || s; }, 30);
    const s = await quietState();
    check(s.language === 'en', `the language is ${s.language}`);
    check(consoleLines.some((l) => /\[phone\] console.info: .*ignored: fbclid, utm_source$/.test(l)),
      'no console line names the ignored keys');
    check(await page.$eval('#message', (m) => m.hidden), 'the page shows a message');
  });
  await step('the first touch starts the sound', async () => {
    const audio = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';
    check(await quietly(audio) === 'suspended', `before any touch the sound is ${await quietly(audio)}`);
    const point = [{ x: phoneViewport.width / 2, y: phoneViewport.height * 0.45, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await until('the sound to run', async () => (await quietly(audio)) === 'running' || (await quietly(audio)), 5);
    await until('the stage list', async () => { const s = await quietState(); return s.screen === 'area page' || s; }, 10);
  });
  await step('a phone held sideways shows the hint, upright it does not', async () => {
    const shown = () => page.$eval('#turn', (t) => getComputedStyle(t).display !== 'none');
    check(!(await shown()), 'the hint shows on an upright phone');
    await page.setViewport({ ...phoneViewport, width: phoneViewport.height, height: phoneViewport.width });
    await new Promise((r) => setTimeout(r, 500));
    check(await shown(), 'no hint on a phone held sideways');
    await shot(page, 'phone-landscape');
    await page.setViewport(phoneViewport);
  });
  await phone.close();

  // Opened once, the game opens and plays with the server gone; a second
  // visit online takes next to nothing; the browser can install it.
  const offlineServer = await startServer({ root: options.site, port: 0 });
  const offlineBase = `http://127.0.0.1:${offlineServer.address().port}/`;
  const offline = browser.defaultBrowserContext(); // the others cannot install
  page = watch(await offline.newPage(), 'offline');
  current = page;
  await page.setViewport(viewport);
  await page.goto(offlineBase);
  await step('the browser can install the game', async () => {
    await onScreen(page, 'start', 30);
    await page.waitForFunction(() => Module.kestomar.offlineReady, { timeout: 30000 });
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `installability errors: ${JSON.stringify(installabilityErrors)}`);
  });
  await step('a second visit transfers under 50 kB', async () => {
    // Everything of this version and language in the worker's cache.
    await page.waitForFunction(async () => {
      const cache = await caches.open('kestomar-' + kestomarSite.version);
      const kept = (await cache.keys()).map((r) => r.url);
      return Object.values(kestomarSite.files).filter((f) => !/^res-(zh|ja)[.-]/.test(f))
        .every((f) => kept.some((u) => u.endsWith('/' + f)));
    }, { timeout: 30000, polling: 250 });
    const before = offlineServer.bytesSent;
    await page.goto(offlineBase);
    await onScreen(page, 'start', 30);
    await page.waitForFunction(() => FS.analyzePath('/res/music/bgm_area1.mp3').exists, { timeout: 10000 });
    const sent = offlineServer.bytesSent - before;
    check(sent < 50000, `the second visit took ${sent} bytes`);
  });
  await step('with the server gone the game opens and stage 1 can be won', async () => {
    offlineServer.close();
    offlineServer.closeAllConnections();
    await page.setOfflineMode(true);
    await page.goto(offlineBase + '?autoplay-until=1');
    await onScreen(page, 'playing', 60);
    await onScreen(page, 'victory', 180);
    const won = await waitFor(page, 'the player to finish', (s) => s.autoplay !== 'playing', 60);
    check(won.autoplay === 0 && won.stars1 >= 1, `offline: ${JSON.stringify(won)}`);
  });
  await page.close();

  // A new version on the server: the running page and a reload keep the
  // old one whole; the next launch (no page of it left) has the new one.
  const copy = mkdtempSync(join(tmpdir(), 'kestomar-site-'));
  cpSync(options.site, copy, { recursive: true });
  const updateServer = await startServer({ root: copy, port: 0 });
  const updateBase = `http://127.0.0.1:${updateServer.address().port}/`;
  page = watch(await offline.newPage(), 'update');
  current = page;
  await page.setViewport(viewport);
  await page.goto(updateBase);
  await step('a new version is taken at the next launch, never mixed with the running one', async () => {
    await onScreen(page, 'start', 30);
    await page.waitForFunction(() => Module.kestomar.offlineReady, { timeout: 30000 });
    const old = await page.evaluate(() => kestomarSite.version);
    // The new version: another page script, so other names and another worker.
    const site = JSON.parse(/var kestomarSite = (\{.*?\});<\/script>/.exec(readFileSync(join(copy, 'index.html'), 'utf8'))[1]);
    const oldScript = site.files['phone.js'];
    const newScript = oldScript.replace(/\.[0-9a-f]{12}\./, '.0123456789ab.');
    writeFileSync(join(copy, newScript), readFileSync(join(copy, oldScript), 'utf8') + '\nwindow.kestomarNewVersion = true;\n');
    const bump = (text) => text.replaceAll(old, 'fedcba987654').replaceAll(oldScript, newScript);
    for (const name of ['index.html', 'sw.js']) writeFileSync(join(copy, name), bump(readFileSync(join(copy, name), 'utf8')));
    await page.reload();
    await onScreen(page, 'start', 30);
    const reloaded = await page.evaluate(() => [kestomarSite.version, !!window.kestomarNewVersion]);
    check(reloaded[0] === old && !reloaded[1], `after a reload: version ${reloaded[0]}, new script ${reloaded[1]}`);
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, { timeout: 30000 });
    await page.close();
    await new Promise((r) => setTimeout(r, 1000));
    page = watch(await offline.newPage(), 'update-launch');
    current = page;
    await page.setViewport(viewport);
    await page.goto(updateBase);
    await onScreen(page, 'start', 30);
    const launched = await page.evaluate(() => [kestomarSite.version, !!window.kestomarNewVersion]);
    check(launched[0] === 'fedcba987654' && launched[1], `at the next launch: version ${launched[0]}, new script ${launched[1]}`);
    await page.waitForFunction(async () => (await caches.keys()).join() === 'kestomar-fedcba987654', { timeout: 10000 })
      .catch(async () => check(false, `caches left: ${await page.evaluate(async () => (await caches.keys()).join())}`));
    await page.close();
  });
  updateServer.close();
  rmSync(copy, { recursive: true, force: true });

  // Without WebGL the page says what is missing instead of failing.
  const noWebGl = await browser.createBrowserContext();
  page = watch(await noWebGl.newPage(), 'no-webgl');
  current = page;
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
    };
  });
  await page.goto(base);
  await step('without WebGL the page says so', async () => {
    const message = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
    check(/needs WebGL/.test(message), `the page shows "${message}"`);
    check(await page.$eval('#loading', (l) => l.hidden), 'the loading bar stays up');
  });
  page = watch(await noWebGl.newPage(), 'bad-address');
  current = page;
  await page.goto(base + '?utm_source=share&autoplay-until=99');
  await step('a bad value of one of the game\'s options is named on the page', async () => {
    await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 20000 });
    const message = await page.$eval('#message', (m) => m.textContent);
    check(/autoplay-until takes a stage number from 1 to 27, not '99'/.test(message), `the page shows "${message}"`);
  });
  await noWebGl.close();

  await step('no error in the console', async () => {
    current = null;
    check(errors.length === 0, `${errors.length} errors:\n  ${errors.join('\n  ')}`);
  });
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

writeFileSync(join(options.out, 'console.log'), consoleLines.join('\n') + '\n');
if (failures > 0) {
  console.log(`\n${failures} check(s) failed. The console:\n${consoleLines.join('\n')}`);
  process.exit(1);
}
console.log(`browser tests passed; screens in ${options.out}`);
