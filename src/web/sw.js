'use strict';
// The page's service worker: it keeps a copy of the page's own files, so
// that the page, once visited, opens with no network too (and can be
// installed). A fetch of them goes to the network first, so that a new
// build is taken at once, and falls back on the copy.
const CACHE = 'sprite16-page';
const FILES = ['./', 'index.html', 'page.js', 'sprite16.js', 'sprite16.wasm', 'FONTDAT5.DAT', 'icon.svg',
  'sprite16.webmanifest', 'examples/examples.dat', 'examples/icon.dat'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(response => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then(cache => cache.put(request, copy)));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then(kept => kept || Response.error())));
});
