// Offline after the first visit: the site is visited once through a server of our own, which is
// then shut down (and the page put offline too), so only the service worker can answer. Reloaded,
// the game plays from the menu through a dig, a pick-up, a sale and a save (tests/web/
// offline-play.script, a person's clicks, keys and mouse through SDL's event queue, in a counted
// run); reloaded again, still offline, the menu's Continue brings the saved money back. Every
// answer of the offline loads must come from the service worker.
//
// The web stage (tests/web/web-stage.mjs) calls run(browser, siteUrl, helpers).
import { createServer, request as httpRequest } from "node:http";

const Viewport = { width: 320, height: 180, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
const Scripts = ["offline-play.script", "offline-continue.script"];

// A server in front of the site's: every request passed on, headers and all, until it closes.
async function relay(siteUrl) {
  const target = new URL(siteUrl);
  const sockets = new Set();
  const server = createServer((req, res) => {
    const out = httpRequest(
      { host: target.hostname, port: target.port, path: req.url, method: req.method, headers: { ...req.headers, host: target.host } },
      (reply) => {
        res.writeHead(reply.statusCode, reply.headers);
        reply.pipe(res);
      },
    );
    out.on("error", () => res.destroy());
    req.pipe(out);
  });
  server.on("connection", (s) => {
    sockets.add(s);
    s.on("close", () => sockets.delete(s));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return {
    address: `http://127.0.0.1:${server.address().port}/`,
    close: () =>
      new Promise((ok) => {
        server.close(ok);
        for (const s of sockets) s.destroy();
      }),
  };
}

// A counted run's final state: the last line of #output, once it is a JSON object.
async function finalState(page, timeoutMs) {
  await page.waitForFunction(() => /\{.*\}\s*$/.test(document.getElementById("output").textContent), {
    timeout: timeoutMs,
    polling: 100,
  });
  return JSON.parse((await page.$eval("#output", (e) => e.textContent)).trim().split("\n").pop());
}

// The save manifest's generation as IndexedDB holds it (0 when none).
function keptGeneration(page) {
  return page.evaluate(
    () =>
      new Promise((done) => {
        const open = indexedDB.open("/persistent");
        open.onerror = () => done(0);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("FILE_DATA")) return done(0);
          const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/persistent/BurrakData/SaveManifest.json");
          get.onerror = () => done(0);
          get.onsuccess = () => {
            try {
              done(JSON.parse(new TextDecoder().decode(get.result.contents)).Generation || 0);
            } catch (e) {
              done(0);
            }
          };
        };
      }),
  );
}

export async function run(browser, siteUrl, helpers) {
  const { check, sleep } = helpers;
  const server = await relay(siteUrl);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.emulate({ viewport: Viewport, userAgent: (await browser.userAgent()) + " Mobile" });
    const lines = [];
    page.on("console", (m) => lines.push(`${m.type()}: ${m.text()}`));

    // The first visit, online: the menu, and the service worker keeps the site.
    await page.goto(server.address);
    await page.waitForFunction(() => window.burrakPage.frames >= 5 && window.burrakWeb.offlineReady, {
      timeout: 90000,
      polling: 100,
    });
    // The test's scripts are no part of the site: put beside it in the worker's cache while the
    // server is there, so the offline pages can fetch them.
    await page.evaluate(async (names) => {
      const name = (await caches.keys()).find((n) => n.startsWith("burrak-"));
      const cache = await caches.open(name);
      await cache.addAll(names.map((n) => "test/" + n));
    }, Scripts);

    // Offline for real: our server gone, the page's network off.
    await server.close();
    await page.setOfflineMode(true);
    const answers = [];
    const failed = [];
    page.on("response", (r) => answers.push(r));
    page.on("requestfailed", (r) => failed.push(`${r.url()} (${r.failure()?.errorText})`));

    const runScript = async (script, seconds) => {
      await page.goto(`${server.address}?fetch=test/${script}@/${script}&args=--script,/${script},--seconds,${seconds}`);
      return finalState(page, 90000);
    };
    const played = await runScript(Scripts[0], 7.2);
    check(
      played.Scene === "Digging" && played.Battery < played.MaxBattery && played.ModifiedChunks > 0,
      "offline: New game from the menu, and a dig uses the battery",
      JSON.stringify({ Scene: played.Scene, Battery: played.Battery, ModifiedChunks: played.ModifiedChunks }),
    );
    check(
      played.OresSold === 1 && played.MoneyEarned > 0 && played.BagCount === 0,
      "offline: an ore picked up and sold at the desk raises the money",
      JSON.stringify({ OresSold: played.OresSold, MoneyEarned: played.MoneyEarned, Money: played.Money }),
    );
    // The save is kept once IndexedDB has it (the browser's copy is written after the game's).
    const end = Date.now() + 30000;
    let generation = 0;
    while (!(generation = await keptGeneration(page)) && Date.now() < end) await sleep(100);
    check(generation >= 1 && !played.SaveError, "offline: the save station's save is kept", `generation ${generation}`);

    const resumed = await runScript(Scripts[1], 1.5);
    check(
      resumed.Scene === "Digging" && resumed.Money === played.Money && !resumed.SaveError,
      "offline: after a reload the menu's Continue restores the money",
      JSON.stringify({ Scene: resumed.Scene, Money: resumed.Money, saved: played.Money, SaveError: resumed.SaveError }),
    );

    const notFromWorker = answers.filter((r) => !r.fromServiceWorker()).map((r) => `${r.url()} ${r.status()}`);
    check(
      failed.length === 0 && notFromWorker.length === 0 && answers.length > 0,
      "offline: the service worker answers every request",
      [...failed.map((f) => "failed " + f), ...notFromWorker.map((f) => "not from the worker " + f)].join(" | "),
    );
    const errors = lines.filter((l) => /^error|pageerror|cannot fetch/.test(l));
    check(errors.length === 0, "offline: no error in the console", errors.join(" | "));
  } finally {
    await context.close();
    await server.close();
  }
}
