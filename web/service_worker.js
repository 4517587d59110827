// Offline play and updates. The game's files are served from the copy made when this version of
// the worker installed, so an installed game starts at once on any connection; a new build brings
// a new worker (the build stamps VERSION), which fetches its files in the background and waits
// until the page offers the player a reload. Only the page itself asks the network first, briefly.
'use strict';
const VERSION = 'development';
const CACHE = 'railslide-' + VERSION;
const PAGE = './';
const FILES = [PAGE, 'railslide_page.js', 'railslide.js', 'railslide.wasm', 'railslide.data',
  'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];
// On a bad connection the page's copy is better than a long wait for the network.
const PAGE_TIMEOUT_MS = 2500;

self.addEventListener('install', (event) => {
  // cache: 'reload' skips the browser's HTTP cache, which may still hold the last build's files.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('railslide') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page asks for the waiting version when the player chooses to reload.
self.addEventListener('message', (event) => {
  if (event.data === 'railslide-update') self.skipWaiting();
});

function pageRequest(request) {
  const url = new URL(request.url);
  return request.mode === 'navigate' || url.pathname.endsWith('/') || url.pathname.endsWith('/index.html');
}

// The page under one key whatever its query string (?level=, ?code= ...): one copy, not one per link.
async function page(request) {
  const cache = await caches.open(CACHE);
  const network = fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') cache.put(PAGE, response.clone());
    return response;
  });
  const timeout = new Promise((resolve) => setTimeout(resolve, PAGE_TIMEOUT_MS));
  const first = await Promise.race([network.catch(() => null), timeout]);
  if (first) return first;
  const kept = await cache.match(PAGE);
  if (kept) return kept;
  return network;
}

async function file(request) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(request, {ignoreSearch: true});
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok && response.type === 'basic') cache.put(request, response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(pageRequest(request) ? page(request) : file(request));
});
