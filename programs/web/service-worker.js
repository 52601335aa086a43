// Keeps the page's files, so that a page loaded once also opens offline. The
// build stamps the version below from the files' contents: a new build is a
// new set of files, which replaces the old one once fetched.
'use strict';

const CACHE = 'knucklebrawl-@KB_PAGE_VERSION@';
const FILES = ['index.html', 'run_options.js', 'page.js', 'page.css', 'knucklebrawl.js', 'knucklebrawl.wasm'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('knucklebrawl-') && name !== CACHE)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The kept copy first; the parameters of the page's address (a seed, a
// simulation) choose what the page does, not which file it is.
async function respond(request) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(request, {ignoreSearch: true});
  if (kept)
    return kept;
  if (request.mode === 'navigate' && new URL(request.url).pathname.endsWith('/')) {
    const page = await cache.match('index.html');
    if (page)
      return page;
  }
  return fetch(request);
}

self.addEventListener('fetch', event => {
  if (event.request.method === 'GET')
    event.respondWith(respond(event.request));
});
