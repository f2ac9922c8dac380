// The shelf's service worker. Installing it caches the shelf and the reader page; whatever else
// of the site a visitor opens (covers, text editions, the search index, issues) is cached when it
// is first fetched, so it reads offline afterwards. One cache per build of the site: a new build
// takes effect at the next load and never mixes with the old one. Failed responses are not kept.
'use strict';

const kPrefix = 'zintal-shelf-';
const kCache = `${kPrefix}@VERSION@`;
const kShelf = ['./', 'index.html', 'manifest.webmanifest', 'shelf.css', 'shelf.js',
                'text.css'@READER@];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(cache => cache.addAll(kShelf))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
      .then(names => Promise.all(names.filter(name => name.startsWith(kPrefix) && name !== kCache)
                                      .map(name => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // The reader page is one file whatever issue its address names.
  const ignoreSearch = url.pathname.endsWith('/reader/index.html');
  event.respondWith(caches.open(kCache).then(async cache => {
    const cached = await cache.match(request, {ignoreSearch});
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') cache.put(request, response.clone());
    return response;
  }));
});
