// The service worker: the game opens and plays without a network once it
// was opened once. Each version keeps its files in a cache of its own; a
// new version installs beside the running one and takes over only when no
// page of the old one is left (the next launch), so a page never mixes the
// files of two versions. (site.mjs puts `site` above this.)
'use strict';

const cacheName = 'kestomar-' + site.version;
const known = new Set([...site.shell, ...Object.values(site.languages).flat()].map((f) => new URL(f, self.location).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(site.shell)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('kestomar-') && name !== cacheName).map((name) => caches.delete(name)))));
});

// The page names its language; that language's packages are kept too.
self.addEventListener('message', (event) => {
  const language = event.data && event.data.keepLanguage;
  const list = site.languages[language];
  if (list) event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(list)));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page of this version, whatever its query says.
    event.respondWith(caches.open(cacheName).then((cache) => cache.match('./'))
      .then((cached) => cached || fetch(request)));
    return;
  }
  url.search = '';
  if (!known.has(url.href)) return;
  event.respondWith(caches.open(cacheName).then(async (cache) => {
    const cached = await cache.match(url.href);
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok) cache.put(url.href, response.clone());
    return response;
  }));
});
