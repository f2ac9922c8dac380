// The page's service worker: this build's files from a cache of this build's own, so the page
// opens offline and never mixes two builds' files; issues read by address from the page's
// issue cache when the network fails. scripts/web.sh writes the build's name and its files.
'use strict';

const kBuild = '@BUILD@';
const kFiles = [@FILES@];
// Only this page's caches are its own to remove: a shelf around it keeps caches of its own.
const kPrefix = 'zintal-page-';
const kCache = `${kPrefix}${kBuild}`, kIssueCache = 'zintal-issues';

// cache.addAll fails on any response that is not ok, so a failed file is never kept (and the
// worker is not installed: the page goes on working online). Its requests bypass the HTTP
// cache: under long cache headers the browser would otherwise hand over an older build's file.
self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(cache =>
      cache.addAll(kFiles.map(file => new Request(file, {cache: 'reload'})))));
});

// A page of the old build asks for this once it has loaded all of its own files.
self.addEventListener('message', event => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys().then(names => Promise.all(
      names.filter(name => name.startsWith(kPrefix) && name !== kCache)
          .map(name => caches.delete(name)))));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // The page itself whatever its query (?issue=) and fragment.
    const own = await cache.match(request.mode === 'navigate' ? './' : request,
                                  {ignoreSearch: request.mode === 'navigate'});
    if (own) return own;
    try {
      return await fetch(request);
    } catch (e) {
      const kept = await caches.open(kIssueCache).then(issues => issues.match(request));
      if (kept) return kept;
      throw e;
    }
  })());
});
