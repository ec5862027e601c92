// Puts the built site together: the program, the data packages and the
// page's scripts under content-hashed names (so that any web server can
// send them as immutable), index.html pointing at them, the service worker
// with the list of files of this version, the manifest and the icons.
// Usage: node site.mjs --stage DIR --page DIR --icons DIR --worker FILE --out DIR
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, extname, join } from 'node:path';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['stage', 'page', 'icons', 'worker', 'out']) {
  if (!options[key]) {
    console.error('usage: node site.mjs --stage DIR --page DIR --icons DIR --worker FILE --out DIR');
    process.exit(2);
  }
}

const digest = (...parts) => {
  const hash = createHash('sha256');
  for (const part of parts) hash.update(part);
  return hash.digest('hex').slice(0, 12);
};
const hashedName = (name, hash) => name.slice(0, -extname(name).length) + '.' + hash + extname(name);

rmSync(options.out, { recursive: true, force: true });
mkdirSync(join(options.out, 'icons'), { recursive: true });

// A loader's name carries its data's hash too, as it holds the offsets into it.
const files = {};
const bodies = new Map();
const stage = readdirSync(options.stage);
const addHashed = (dir, name, extra = '') => {
  const body = readFileSync(join(dir, name));
  files[name] = hashedName(name, digest(body, extra));
  bodies.set(name, body);
};
for (const name of stage.filter((n) => n.endsWith('.data') || n.endsWith('.wasm'))) addHashed(options.stage, name);
for (const name of stage.filter((n) => n.endsWith('.js'))) {
  const partner = stage.includes(name.replace(/\.js$/, '.data')) ? name.replace(/\.js$/, '.data')
    : name.replace(/\.js$/, '.wasm');
  addHashed(options.stage, name, files[partner] || '');
}
const page = readdirSync(options.page);
for (const name of page.filter((n) => n.endsWith('.js'))) addHashed(options.page, name);
for (const [name, body] of bodies) writeFileSync(join(options.out, files[name]), body);

const icons = readdirSync(options.icons).filter((n) => n.endsWith('.png')).sort();
for (const name of icons) copyFileSync(join(options.icons, name), join(options.out, 'icons', name));
const plain = page.filter((n) => !n.endsWith('.js') && n !== 'index.html');
for (const name of plain) copyFileSync(join(options.page, name), join(options.out, name));

// The page finds its files through this map (see kestomar-page.js).
const version = digest(JSON.stringify(files), ...plain.map((n) => readFileSync(join(options.page, n))),
  ...icons.map((n) => readFileSync(join(options.icons, n))));
let index = readFileSync(join(options.page, 'index.html'), 'utf8');
index = index.replace(/(<script src=")([^"]+)(")/g, (all, open, src, close) => open + (files[src] || src) + close);
index = index.replace(/<script src=/, `<script>var kestomarSite = ${JSON.stringify({ version, files })};</script>\n<script src=`);
writeFileSync(join(options.out, 'index.html'), index);

// What the service worker keeps: everything but the other languages, which
// the page asks it to keep for the player's language.
const languages = {};
const shell = ['./', ...plain, ...icons.map((n) => 'icons/' + n)];
for (const [name, hashed] of Object.entries(files)) {
  const language = /^res-(en|zh|ja)[.-]/.exec(name);
  if (language) (languages[language[1]] ||= []).push(hashed);
  else shell.push(hashed);
}
const worker = readFileSync(options.worker, 'utf8');
writeFileSync(join(options.out, basename(options.worker)),
  `// Written by site.mjs for version ${version}.\nconst site = ${JSON.stringify({ version, shell, languages })};\n${worker}`);
