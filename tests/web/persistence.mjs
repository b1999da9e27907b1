// Saves in the browser: the web version's saves live in IndexedDB (app/burrak/web/pre.js). Each
// trial in a fresh browser profile: two saves, and the page reloaded or its tab killed in the
// middle of the second (its files in memory, the browser's copy being written); Continue then
// restores one whole save, the one before or the new one, never a mix of the two or none. Once
// the second save counts, a reload and Continue restore it.
//
// The web stage (tests/web/web-stage.mjs) calls run(browser, siteUrl, helpers): the two trials
// that matter most (the tab killed as the second save is written, and a reload once it counts),
// with the script from the site's test/ folder (scripts/test-web copies tests/web/*.script
// there). On its own, every trial: node tests/web/persistence.mjs <site folder> (serves a copy
// with scripts/serve-web; puppeteer-core must resolve from here).
import { spawn } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

// A small phone, so the software renderer keeps up.
const Phone = {
  viewport: { width: 640, height: 320, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent:
    "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36",
};

// tests/web/persist-two.script: save 1 with 100 money and an empty bag; save 2, a moment later,
// with 200 money and one ore in the bag (the role file and the ore file both change, so a mix of
// the two saves shows).
const Script = "persist-two.script";

function url(address, args, script) {
  let u = address + "?args=" + args.join(",");
  if (script) u += "&fetch=test/" + script + "@/" + script;
  return u;
}

// What IndexedDB holds of the save: the manifest's generation, or 0.
async function keptGeneration(page) {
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
            const entry = get.result;
            if (!entry || !entry.contents) return done(0);
            try {
              done(JSON.parse(new TextDecoder().decode(entry.contents)).Generation || 0);
            } catch (e) {
              done(-1);
            }
          };
        };
      }),
  );
}

// The manifest's generation in the game's folder (in memory), or 0.
async function memoryGeneration(page) {
  return page.evaluate(() => {
    try {
      const text = new TextDecoder().decode(Module.FS.readFile("/persistent/BurrakData/SaveManifest.json"));
      return JSON.parse(text).Generation || 0;
    } catch (e) {
      return 0;
    }
  });
}

async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 5));
  }
}

// Continue in a counted run; the final state's JSON (the last line of the output).
async function continueState(page, address) {
  await page.goto(url(address, ["--continue", "--frames", "20"]), { waitUntil: "load" });
  // A counted run ends with its final state, one JSON object, as its last line.
  const last = await waitFor("the final state", async () => {
    const lines = (await page.$eval("#output", (e) => e.textContent)).trim().split("\n");
    const line = lines[lines.length - 1];
    return line.startsWith("{") && line.includes('"Money"') ? line : null;
  }, 120);
  return JSON.parse(last);
}

async function freshPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate(Phone);
  return { context, page };
}

async function trials(browser, address, which, check) {

  // The page goes this long after the second save's files are in place in memory, while the
  // browser's copy of them is being written: reloaded, or its renderer killed (the tab dies with
  // the write unfinished). Last, a reload once the save counts: a save survives a reload and
  // Continue restores it.
  for (const [how, delay] of which) {
    const { context, page } = await freshPage(browser);
    await page.goto(url(address, ["--new", "--seed", "7", "--script", "/" + Script], Script), { waitUntil: "load" });
    await waitFor("the first save in IndexedDB", () => keptGeneration(page).then((g) => g >= 1), 90);
    await waitFor("the second save in memory", () => memoryGeneration(page).then((g) => g >= 2), 90);
    if (delay === "kept") await waitFor("the second save in IndexedDB", () => keptGeneration(page).then((g) => g >= 2), 90);
    else if (delay) await new Promise((r) => setTimeout(r, delay));
    let next = page;
    if (how === "crash") {
      const cdp = await page.createCDPSession();
      cdp.send("Page.crash").catch(() => {});
      await new Promise((r) => setTimeout(r, 300));
      next = await context.newPage();
      await next.emulate(Phone);
    }
    const state = await continueState(next, address);
    const first = state.Money === 100 && state.BagCount === 0;
    const second = state.Money === 200 && state.BagCount === 1;
    check(
      (first || second) && !state.SaveError && (delay !== "kept" || second),
      `${how} ${delay === "kept" ? "once the second save counts" : delay + " ms into the second save"}: ` +
        "Continue restores one whole save",
      JSON.stringify({ Money: state.Money, BagCount: state.BagCount, SaveError: state.SaveError }),
    );
    await context.close();
  }
}

export const AllTrials = [["reload", 0], ["crash", 0], ["crash", 15], ["reload", "kept"]];

export async function run(browser, siteUrl, helpers) {
  await trials(browser, siteUrl, [["crash", 0], ["reload", "kept"]], helpers.check);
}

// ---- on its own ----

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const site = process.argv[2];
  if (!site) {
    console.error("usage: node tests/web/persistence.mjs <site folder>");
    process.exit(2);
  }
  const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
  const served = mkdtempSync(join(tmpdir(), "burrak-persist-"));
  for (const name of readdirSync(site)) symlinkSync(join(site, name), join(served, name));
  mkdirSync(join(served, "test"));
  copyFileSync(join(repo, "tests", "web", Script), join(served, "test", Script));
  const server = spawn("python3", [join(repo, "scripts", "serve-web"), "--port", "0", "--quiet", served], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const address = await new Promise((ok) =>
    server.stdout.once("data", (d) => ok(String(d).trim().split(/\s+/).find((w) => w.startsWith("http")))),
  );
  const { default: puppeteer } = await import("puppeteer-core");
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []), "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader"],
  });
  let failed = 0;
  const check = (ok, what, detail) => {
    console.log((ok ? "ok   " : "FAIL ") + what + " " + detail);
    if (!ok) failed++;
  };
  try {
    await trials(browser, address.endsWith("/") ? address : address + "/", AllTrials, check);
  } finally {
    await browser.close();
    server.kill();
  }
  process.exit(failed ? 1 : 0);
}
