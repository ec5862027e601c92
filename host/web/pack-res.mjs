// Packs res/ into the data packages the page loads, by when they are needed:
//   res, res-LANG          the start screen and the stage list, before the
//                          first frame (LANG: that language's words, fonts
//                          and pages; en, zh, ja)
//   res-later, res-LANG-later  play, tips, settings and the ending, right
//                          after the first frame (the page holds the
//                          player's input until they are in)
//   res-music              the music but the start screen's track
// The app icons stay out: the site serves them as files.
// Usage: node pack-res.mjs --res DIR --out DIR --packager FILE_PACKAGER.PY
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join, relative } from 'node:path';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.res || !options.out || !options.packager) {
  console.error('usage: node pack-res.mjs --res DIR --out DIR --packager FILE_PACKAGER.PY');
  process.exit(2);
}

const later = /^(pages\/(npc|play|area)[^/]*|tip\/.*|ending\/.*|setting\/.*|font\/\w+\/font_(tips|buff_\w+)\.\w+)$/;

export function packageOf(path) {
  if (path.startsWith('icons/')) return null;
  if (path.startsWith('music/')) return path === 'music/bgm_main.mp3' ? 'res' : 'res-music';
  const language = /(?:^|\/)(en|zh|ja)\//.exec(path) || /_(en|zh|ja)_\d+\.png$/.exec(path);
  const name = language ? 'res-' + language[1] : 'res';
  return later.test(path) ? name + '-later' : name;
}

const groups = new Map();
const walk = (dir) => {
  for (const entry of readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) { walk(path); continue; }
    const rel = relative(options.res, path);
    const name = packageOf(rel);
    if (!name) continue;
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name).push(`${path}@/res/${rel}`);
  }
};
walk(options.res);
for (const [name, files] of groups) {
  execFileSync('python3', [options.packager, join(options.out, name + '.data'), '--preload', ...files,
    `--js-output=${join(options.out, name + '.js')}`, '--no-node'], { stdio: ['ignore', 'ignore', 'inherit'] });
}
