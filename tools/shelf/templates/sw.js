// The shelf's service worker. Installing it caches the shelf's first page and what every page
// needs, and the reader page; whatever else of the site a visitor opens (other pages, covers,
// text editions, the search index, issues) is cached when it is first fetched, so it reads
// offline afterwards. One cache per build of the site, named by its files' hashes: a new build
// takes effect at the next load and never mixes with the old one, and its files are fetched past
// the browser's HTTP cache (which a host may tell to keep them for a year). Failed responses are
// not kept. zintool site writes the build's name and the files.
'use strict';

const kPrefix = 'zintal-shelf-';
const kCache = `${kPrefix}@VERSION@`;
const kFiles = [@FILES@];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache)
      .then(cache => cache.addAll(kFiles.map(url => new Request(url, {cache: 'reload'}))))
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
  const ignoreSearch = url.pathname.endsWith('/reader/index.html') ||
                       url.pathname.endsWith('/reader/');
  event.respondWith(caches.open(kCache).then(async cache => {
    const cached = await cache.match(request, {ignoreSearch});
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') cache.put(request, response.clone());
    return response;
  }));
});
