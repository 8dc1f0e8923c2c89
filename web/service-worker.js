// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the files of one build of the page in
// a cache of that build's own, so that the game starts and plays offline
// after one visit. The build writes its identity and its files below
// (cmake/WebServiceWorker.cmake): a new build is a new worker, which the
// browser finds when it next looks, and which fills a cache of its own while
// the page that is open goes on with the build it started with. It takes
// over when that page is reloaded, and only then are older builds' caches
// dropped. Anything else the page asks for (the ranking server) goes to the
// network as it is.
'use strict';

const BUILD = '@TILEBACK_WEB_BUILD@';
const FILES = [@TILEBACK_WEB_FILES@];
const CACHE = 'tileback-' + BUILD;
// The folder the worker serves, ending in "/".
const SCOPE = new URL(self.registration.scope).pathname;

// The cached file a request names, or null: the folder itself is its page.
function cachedName(request) {
    const url = new URL(request.url);
    if (request.method !== 'GET' || url.origin !== self.location.origin || !url.pathname.startsWith(SCOPE)) {
        return null;
    }
    const name = url.pathname.slice(SCOPE.length) || 'index.html';
    return FILES.includes(name) ? name : null;
}

self.addEventListener('install', (event) => {
    // Fetched anew, past the browser's HTTP cache, so that the cache holds this build.
    event.waitUntil(
        caches.open(CACHE).then((cache) =>
            cache.addAll(FILES.map((name) => new Request(SCOPE + name, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches.keys().then((keys) =>
            Promise.all(keys.filter((k) => k.startsWith('tileback-') && k !== CACHE).map((k) => caches.delete(k)))));
});

self.addEventListener('message', (event) => {
    if (event.data === 'take-over') {
        self.skipWaiting();
    }
});

self.addEventListener('fetch', (event) => {
    const name = cachedName(event.request);
    if (!name) {
        return;
    }
    event.respondWith(
        (async () => {
            // A reload of the last page of an older build, with this one
            // waiting: this one takes over, and the page loads again from it.
            if (event.request.mode === 'navigate' && self.registration.waiting) {
                const open = await self.clients.matchAll({ type: 'window' });
                if (open.length < 2) {
                    self.registration.waiting.postMessage('take-over');
                    return new Response('', { headers: { Refresh: '0' } });
                }
            }
            const cache = await caches.open(CACHE);
            return (await cache.match(SCOPE + name)) || fetch(event.request);
        })());
});
