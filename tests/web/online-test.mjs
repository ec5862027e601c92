// The page against a real Kestomar server: a PostgreSQL of the test's own in
// a temporary folder (its socket there, no TCP port), this build's server on
// 127.0.0.1 allowing the page's origin, and headless Chromium playing stage 1
// with ?server=. The result must reach the server's leaderboard, and the
// account's token must stay in the page's save folder (IndexedDB).
// Usage: node online-test.mjs --server-program PATH [--site DIR]
import { spawn, execFileSync } from 'node:child_process';
import { chownSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServer } from '../../host/web/serve.mjs';
import { findChromium, chromiumArgs, parseOptions } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const options = parseOptions(
  { site: resolve(here, '../../build/web/site'), 'server-program': '' },
  'node online-test.mjs --server-program PATH [--site DIR]');
if (!options['server-program']) {
  console.error('usage: node online-test.mjs --server-program PATH [--site DIR]');
  process.exit(2);
}

const pgBin = '/usr/lib/postgresql/15/bin/';
const asRoot = userInfo().uid === 0;
// PostgreSQL refuses to run as root: then its own user runs it, in a folder it owns.
const asDb = (program, args) => (asRoot ? ['runuser', ['-u', 'postgres', '--', program, ...args]] : [program, args]);
const run = (program, args) => execFileSync(...asDb(program, args), { stdio: ['ignore', 'ignore', 'inherit'] });

const folder = mkdtempSync(join(tmpdir(), 'kestomar-online-web-'));
if (asRoot) {
  const id = Number(execFileSync('id', ['-u', 'postgres']).toString());
  const group = Number(execFileSync('id', ['-g', 'postgres']).toString());
  chownSync(folder, id, group);
}
let server = null;
let browser = null;
let site = null;
let failed = false;

function fail(message) {
  console.error(`FAILED: ${message}`);
  failed = true;
}

try {
  run(pgBin + 'initdb', ['-D', folder + '/data', '-A', 'trust', '-U', 'kestomar']);
  run(pgBin + 'pg_ctl', ['-D', folder + '/data', '-w', '-t', '60', '-l', folder + '/log', '-o',
    `-k ${folder} -c listen_addresses=''`, 'start']);
  run('/usr/bin/psql', ['-h', folder, '-U', 'kestomar', '-d', 'postgres', '-qc', 'CREATE DATABASE kestomar']);

  site = await startServer({ root: options.site, port: 0 });
  const origin = `http://127.0.0.1:${site.address().port}`;
  server = spawn(options['server-program'], ['--listen', '127.0.0.1:0', '--database',
    `host=${folder} user=kestomar dbname=kestomar`, '--allow-origin', origin], { stdio: ['ignore', 'pipe', 'pipe'] });
  let serverLog = '';
  server.stderr.on('data', (chunk) => {
    serverLog += chunk;
  });
  process.on('exit', () => {
    if (failed) console.error(`the server's log:\n${serverLog}`);
  });
  const api = await new Promise((done, refuse) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const line = /listening on (http:\/\/\S+)/.exec(text);
      if (line) done(line[1]);
    });
    server.on('exit', (code) => refuse(new Error(`the server ended with ${code}`)));
    setTimeout(() => refuse(new Error('the server did not start in 30 s')), 30000);
  });

  const profile = mkdtempSync(join(tmpdir(), 'kestomar-chromium-'));
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs(profile) });
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.setViewport({ width: 450, height: 800, deviceScaleFactor: 1, hasTouch: true });
  await page.goto(`${origin}/?autoplay-until=1&verbose&server=${encodeURIComponent(api)}`);

  const state = () => page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(UTF8ToString(Module._kestomar_state())) : {}));
  const until = Date.now() + 240000;
  let last = {};
  while (Date.now() < until && last.autoplay !== 0 && !(typeof last.autoplay === 'number' && last.autoplay !== 0)) {
    last = await state();
    await new Promise((r) => setTimeout(r, 200));
  }
  if (last.autoplay !== 0) fail(`the built-in player did not win stage 1: ${JSON.stringify(last)}`);

  // The account the page made, from its save folder.
  const accountText = await page.evaluate(() => {
    try {
      return FS.readFile('/save/online-account.json', { encoding: 'utf8' });
    } catch (e) {
      return '';
    }
  });
  const account = accountText ? JSON.parse(accountText) : {};
  if (!account.token) fail(`no device account in the page's save folder: "${accountText}"`);
  if (lines.some((line) => account.token && line.includes(account.token))) fail('the token reached the console');

  // The result reaches the board: stage 1 won with three stars by the built-in player.
  let board = {};
  const boardUntil = Date.now() + 30000;
  while (account.token && Date.now() < boardUntil && !(board.me && board.me.score >= 1)) {
    const answer = await fetch(`${api}/v1/leaderboards/CgkIq4Ds9L8eEAIQAQ?top=10&around=0`,
      { headers: { Authorization: `Bearer ${account.token}` } });
    board = await answer.json();
    await new Promise((r) => setTimeout(r, 250));
  }
  if (!(board.me && board.me.score === last.stars1)) {
    fail(`the board has ${JSON.stringify(board.me)} for the page's player, who won ${last.stars1} stars`);
  }
  if (!board.top || board.top.length !== 1 || board.top[0].accountId !== account.accountId) {
    fail(`the board's top: ${JSON.stringify(board.top)}`);
  }
  if (failed) console.error(lines.filter((line) => /online/.test(line)).join('\n'));
  else console.log(`online: stage 1 won in the page reached the server's board (${board.me.score} stars, rank ${board.me.rank})`);
} catch (error) {
  fail(error.stack || String(error));
} finally {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
  if (site) site.close();
  try {
    run(pgBin + 'pg_ctl', ['-D', folder + '/data', '-m', 'immediate', 'stop']);
  } catch (error) {
    // already down
  }
  rmSync(folder, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
