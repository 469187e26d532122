// The game's offline copy. Every file of the page is fetched from the server itself when the
// worker installs (never from the browser's HTTP cache, which may hold the last build's files
// under the same names) into a cache named by the build, and served from there first. A new
// build brings a new worker: it takes over at once and throws the old build's cache away.
const VERSION = '@VERSION@';
const FILES = [@FILES@];
const CACHE = 'layerfall-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // A cache of this name from an earlier install of the same build may be half made.
    await caches.delete(CACHE);
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map(async (file) => {
      const response = await fetch(new Request(file, { cache: 'reload' }));
      if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
      await cache.put(file, response);
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('layerfall-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
