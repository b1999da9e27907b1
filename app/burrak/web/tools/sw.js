// The service worker: every file of the site kept in one cache per version, so the game starts
// and plays without a network after the first visit. The build writes VERSION and FILES
// (app/burrak/web/tools/make-site.mjs); a new build is a new version, taken when the pages of
// the old one have closed (a running game never mixes the files of two builds).
"use strict";

const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "burrak-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) =>
      // One by one with the request's own cache bypassed: what is kept is this version's.
      Promise.all(FILES.map((file) => fetch(new Request(file, { cache: "reload" })).then((reply) => {
        if (!reply.ok) throw new Error(file + ": HTTP " + reply.status);
        return cache.put(file, reply);
      }))),
    ),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys().then((names) =>
      Promise.all(names.filter((n) => n.startsWith("burrak-") && n !== CACHE).map((n) => caches.delete(n))),
    ),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;  // other servers (the feed) go to the network
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      // The page's address carries its arguments (?args=...): the same file whatever they are.
      cache.match(request, { ignoreSearch: request.mode === "navigate" || url.pathname.endsWith("/") }).then(
        (kept) => kept || (url.pathname.endsWith("/") ? cache.match("index.html") : undefined),
      ).then((kept) => kept || fetch(request)),
    ),
  );
});
