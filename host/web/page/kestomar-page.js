// The page around the game: checks for WebGL, shows a loading bar while the
// data comes in, keeps the save folder in IndexedDB, and hands the browser's
// Back gesture and network state to the game, and keeps the site for
// offline play. The address's query is the game's command line:
// ?lang=ja&autoplay-until=1 (see ?help). phone.js adds a phone's habits.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const show = (id, text) => {
    $('loading').hidden = true;
    $(id).textContent = text;
    $(id).hidden = false;
  };

  const probe = document.createElement('canvas');
  if (!window.WebAssembly || !(probe.getContext('webgl') || probe.getContext('experimental-webgl'))) {
    show('message', 'This browser cannot show the game: it needs WebGL and WebAssembly.\n' +
      'Turn on hardware acceleration, or open the page in a current browser.');
    return;
  }

  // The query's keys go to the program as "--key=value"; it takes its own
  // options and names the others (utm_source, fbclid, ...) in the console.
  // Only the language is settled here, as it picks the packages: "zh" or
  // "ja" for those, else "en"; one the game lacks is as good as none.
  const languages = ['en', 'zh', 'ja'];
  const query = new URLSearchParams(location.search);
  const args = [];
  let lang = '';
  for (const [key, value] of query) {
    if (key === 'lang') lang = value;
    // Options the page's own scripts read (replays.js).
    else if ((window.kestomarPageOptions || []).includes(key)) continue;
    else args.push(value === '' ? '--' + key : '--' + key + '=' + value);
  }
  if (!languages.includes(lang)) {
    if (lang) console.info('kestomar: no language "' + lang + '"; the browser\'s is taken');
    const browser = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    lang = /^zh/i.test(browser) ? 'zh' : /^ja/i.test(browser) ? 'ja' : 'en';
  }
  args.push('--lang=' + lang);

  // The site's files carry a hash of their content in their names
  // (site.mjs writes the map into index.html).
  const site = window.kestomarSite || { version: '', files: {} };
  const fileName = (name) => site.files[name] || name;

  let noticeTimer = 0;
  function showNotice(text) {
    $('notice').textContent = text;
    $('notice').hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { $('notice').hidden = true; }, 8000);
  }
  let toldNotKept = false;
  function sayProgressIsNotKept(why) {
    console.warn('kestomar: saves are not kept: ' + why);
    if (toldNotKept) return;
    toldNotKept = true;
    showNotice('This browser does not let the page store data: progress will not be kept.');
  }

  // Copies of the save folder to IndexedDB, one at a time; a flush during a
  // copy is taken by one more copy after it.
  let syncing = false;
  let syncAgain = false;
  function syncSaves() {
    if (!page.storageKept) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) {
        page.storageKept = false;
        sayProgressIsNotKept(String(error && (error.message || error.errno) || error));
        return;
      }
      page.syncs += 1;
      if (syncAgain) { syncAgain = false; syncSaves(); }
    });
  }

  // Fills /save from IndexedDB before the game starts. A refused or absent
  // storage leaves a folder in memory: the game plays, progress is not kept.
  function mountSaves() {
    FS.mkdir('/save');
    let hasIndexedDb = false;
    try { hasIndexedDb = !!window.indexedDB; } catch (error) {}
    if (!hasIndexedDb) {
      sayProgressIsNotKept('this browser gives the page no IndexedDB');
      return;
    }
    FS.mount(IDBFS, {}, '/save');
    Module.addRunDependency('kestomar-saves');
    let done = false;
    const finish = (error) => {
      if (done) return;
      done = true;
      if (error) sayProgressIsNotKept(String(error && (error.message || error) || 'unknown'));
      else page.storageKept = true;
      Module.removeRunDependency('kestomar-saves');
    };
    const timer = setTimeout(() => finish('IndexedDB did not answer'), 4000);
    try {
      FS.syncfs(true, (error) => { clearTimeout(timer); finish(error); });
    } catch (error) {
      clearTimeout(timer);
      finish(error);
    }
  }

  let backAt = -1e9;
  let leaving = false;
  const page = {
    storageKept: false,
    offlineReady: false,
    waiting: false, // for the packages of the later screens
    syncs: 0,
    firstFrameAt: null,
    syncSaves,
    notice: showNotice,
    fail: (message) => show('message', message),
    firstFrame() {
      page.firstFrameAt = performance.now();
      $('loading').hidden = true;
      $('canvas').focus();
      // One entry of our own, so that the browser's Back comes to the game.
      history.pushState({ kestomar: true }, '');
      // Play, tips, settings, the ending and the rest of the music can wait
      // for the first screen.
      loadLater();
      keepOffline();
      askToKeepStorage();
    },
    // The game quit (Back on the start screen): after the browser's Back the
    // page goes back too; after Escape the game simply starts again.
    gameQuit() {
      if (performance.now() - backAt < 2000) {
        leaving = true;
        history.go(-1);
      }
    },
  };

  addEventListener('popstate', () => {
    if (leaving || !Module.calledRun) return;
    backAt = performance.now();
    Module._kestomar_press_back();
    history.pushState({ kestomar: true }, '');
  });
  addEventListener('online', () => Module.calledRun && Module._kestomar_set_online(1));
  addEventListener('offline', () => Module.calledRun && Module._kestomar_set_online(0));
  addEventListener('pagehide', () => Module.calledRun && syncSaves());

  window.Module = {
    canvas: $('canvas'),
    arguments: args,
    kestomar: page,
    preRun: [mountSaves],
    locateFile: (path, prefix) => (prefix || '') + fileName(path),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    // The data packages report "Downloading data... (done/total)".
    setStatus(text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && +m[2] > 0) {
        $('fill').style.width = Math.round(100 * m[1] / m[2]) + '%';
        $('status').textContent = 'Loading… ' + (m[1] / 1048576).toFixed(1) + ' of ' + (m[2] / 1048576).toFixed(1) + ' MB';
      } else if (text) {
        $('status').textContent = text.replace(/\.\.\./g, '…');
      }
    },
    onAbort: (what) => show('message', 'The game stopped: ' + what),
  };
  addEventListener('error', (event) => {
    if (!$('message').hidden) return;
    show('message', 'The game stopped: ' + (event.message || 'an error'));
  });

  // Until the later packages are in, the first screens stay where they are:
  // the player's input waits (the start screen goes on moving) under a
  // small loading mark, and so does the built-in player (main.cpp).
  const laterPackages = ['res-later', 'res-' + lang + '-later'];
  function loadLater() {
    const pending = new Set(laterPackages);
    const remove = Module.removeRunDependency;
    Module.removeRunDependency = (id) => {
      remove(id);
      const name = /([\w-]+?)(\.[0-9a-f]{12})?\.data$/.exec(String(id));
      if (name && pending.delete(name[1]) && pending.size === 0) {
        page.waiting = false;
        $('wait').hidden = true;
      }
    };
    page.waiting = true;
    $('wait').hidden = false;
    laterPackages.forEach((name) => loadScript(name + '.js'));
    loadScript('res-music.js', true);
  }
  for (const type of ['touchstart', 'touchmove', 'touchend', 'mousedown', 'mouseup', 'mousemove', 'pointerdown',
    'pointerup', 'click', 'keydown', 'keyup', 'wheel']) {
    addEventListener(type, (event) => { if (page.waiting) event.stopPropagation(); }, { capture: true });
  }

  // After the first visit the game opens without a network: the service
  // worker keeps this version's files and those of the page's language.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !site.version) return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      .then(() => navigator.serviceWorker.ready)
      .then((registration) => {
        if (registration.active) registration.active.postMessage({ keepLanguage: lang });
        page.offlineReady = true;
      })
      .catch((error) => console.warn('kestomar: no offline play: ' + (error && error.message || error)));
  }

  // Asked once, so that the browser does not evict the save under pressure.
  function askToKeepStorage() {
    if (!navigator.storage || !navigator.storage.persist) return;
    try {
      if (localStorage.getItem('kestomar-persist-asked')) return;
      localStorage.setItem('kestomar-persist-asked', '1');
    } catch (error) {
      return;
    }
    navigator.storage.persist().then((kept) => console.info('kestomar: storage kept for good: ' + kept),
      (error) => console.info('kestomar: storage not kept for good: ' + error));
  }

  function loadScript(src, optional) {
    const script = document.createElement('script');
    script.src = fileName(src);
    script.async = false; // in order: the data packages register before the game starts
    script.onerror = () => optional ? console.warn('kestomar: could not load ' + src + '; no music')
      : show('message', 'Could not load ' + src + '. Is the page served by scripts/web?');
    document.body.appendChild(script);
  }
  const scripts = ['res.js', 'res-' + lang + '.js', 'kestomar.js'];
  scripts.forEach(loadScript);
})();
