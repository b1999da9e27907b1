// The web stage of ./test: the web version (build-web/site) in Debian's headless Chromium, driven
// over the DevTools protocol by puppeteer-core, at a phone's landscape size with touch, as a
// player's fingers would: the menu draws (its pixels, no GL error in the console), a tap on New
// game starts the game, the stick walks, a drag on the look pad turns, a held Shoot digs (the
// battery and the terrain change), the save survives a reload (tests/web/persistence.mjs, when
// there), the game plays offline after the first visit (tests/web/offline.mjs), and a scripted
// run's final state is the runner's.
//
//   node tests/web/web-stage.mjs --site URL --sim BURRAK_SIM [--shots DIR]
// Needs BURRAK_WEB_NODE_MODULES: the folder puppeteer-core is installed in (scripts/test-web).
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { inflateSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(process.env.BURRAK_WEB_NODE_MODULES, "noop.js"));
const puppeteer = require("puppeteer-core");

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const site = option("--site");
const sim = option("--sim");
const shots = option("--shots", "");
if (!site || !sim) {
  console.error("usage: web-stage.mjs --site URL --sim BURRAK_SIM [--shots DIR]");
  process.exit(2);
}

// A phone held sideways (CSS pixels; the canvas has twice as many), touch only.
const Phone = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };

let failures = 0;
let passes = 0;
function check(ok, what, detail = "") {
  if (ok) {
    passes++;
    console.log(`  ok: ${what}`);
  } else {
    failures++;
    console.log(`  FAILED: ${what}${detail ? ": " + detail : ""}`);
  }
  return ok;
}

// PNG screenshots (8-bit RGB or RGBA, not interlaced, as Chromium writes them) to pixels.
function decodePng(bytes) {
  const buffer = Buffer.from(bytes);
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error("unexpected PNG format");
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const line = Buffer.alloc(stride);
  const previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let v = row[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      out[o] = line[x * channels];
      out[o + 1] = line[x * channels + 1];
      out[o + 2] = line[x * channels + 2];
      out[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    line.copy(previous);
  }
  return { width, height, pixels: out };
}

// The pixels that match a colour test, with their count and centre.
function find(image, test) {
  let count = 0;
  let sx = 0;
  let sy = 0;
  for (let y = 0; y < image.height; y++)
    for (let x = 0; x < image.width; x++) {
      const o = (y * image.width + x) * 4;
      if (test(image.pixels[o], image.pixels[o + 1], image.pixels[o + 2])) {
        count++;
        sx += x;
        sy += y;
      }
    }
  return { count, share: count / (image.width * image.height), x: sx / Math.max(count, 1), y: sy / Math.max(count, 1) };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openPage(browser, query, consoleLines, viewport = Phone) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: (await browser.userAgent()) + " Mobile" });
  page.on("console", (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => consoleLines.push(`pageerror: ${e.message}`));
  await page.goto(site + query);
  return page;
}

async function state(page) {
  return page.evaluate(() => window.burrakPage.state());
}

async function waitState(page, predicate, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (last && predicate(last)) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)?.slice(0, 400)}`);
}

async function waitFrames(page, count) {
  const start = await page.evaluate(() => window.burrakPage.frames);
  await page.waitForFunction((n) => window.burrakPage.frames >= n, { timeout: 60000, polling: 50 }, start + count);
}

// A control's centre in CSS pixels (the state gives canvas pixels).
async function controlAt(page, name) {
  const s = await state(page);
  const c = s.TouchControls[name];
  if (!c) throw new Error(`no on-screen control ${name}`);
  const scale = await page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    return canvas.width / canvas.clientWidth;
  });
  return { x: c[0] / scale, y: c[1] / scale, w: c[2] / scale, h: c[3] / scale };
}

// At least `frames` frames and `ms` milliseconds: the game runs on the clock, and the software
// renderer draws a few frames a second.
async function hold(page, ms, frames) {
  const start = Date.now();
  await waitFrames(page, frames);
  if (Date.now() - start < ms) await sleep(ms - (Date.now() - start));
}

// One finger: down at from, moved to `to` in steps, held for holdMs, lifted.
async function drag(page, from, to, { steps = 6, holdMs = 0 } = {}) {
  await page.touchscreen.touchStart(from.x, from.y);
  await waitFrames(page, 2);
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
    await waitFrames(page, 1);
  }
  if (holdMs) await hold(page, holdMs, 3);
  await page.touchscreen.touchEnd();
  await waitFrames(page, 2);
}

const flat = (p) => [p[0], p[2]];
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);
const angle = (a, b) => {
  const d = Math.atan2(b[1], b[0]) - Math.atan2(a[1], a[0]);
  return Math.abs(Math.atan2(Math.sin(d), Math.cos(d))) * (180 / Math.PI);
};

// GL errors: the renderer's own report and Chromium's WebGL warnings.
const glError = (line) => /OpenGL error|GL_INVALID|INVALID_(ENUM|VALUE|OPERATION)|WebGL: /.test(line);

async function playCase(browser) {
  console.log("a player's fingers on the menu and in the game");
  const lines = [];
  const page = await openPage(browser, "", lines);
  await page.waitForFunction(() => window.burrakPage.frames >= 10, { timeout: 60000 });
  const menu = decodePng(await page.screenshot());
  if (shots) writeFileSync(join(shots, "web-menu.png"), await page.screenshot());
  const button = find(menu, (r, g, b) => b > 200 && r < 90 && g > 80 && g < 150);
  const text = find(menu, (r, g, b) => r > 235 && g > 235 && b > 235);
  const title = find(menu, (r, g, b) => r > 220 && g > 170 && g < 220 && b < 110);
  check(button.share > 0.01, "the menu draws its New game button", `blue share ${button.share.toFixed(4)}`);
  check(text.share > 0.001, "the menu's words draw white", `white share ${text.share.toFixed(4)}`);
  check(title.share > 0.003, "the title draws in gold", `gold share ${title.share.toFixed(4)}`);
  const errors = lines.filter(glError);
  check(errors.length === 0, "no GL error in the console", errors.join(" | "));

  await page.touchscreen.tap(button.x / Phone.deviceScaleFactor, button.y / Phone.deviceScaleFactor);
  const started = await waitState(page, (s) => s.Scene === "Digging" && s.Position, "the game scene");
  check(started.Scene === "Digging", "a tap on New game starts the game");
  // The on-screen controls show at the first touch in the game.
  await waitFrames(page, 3);
  const padSpot = { x: Phone.width * 0.62, y: Phone.height * 0.3 };
  await page.touchscreen.tap(padSpot.x, padSpot.y);
  await waitState(page, (s) => s.TouchControlsShown, "the on-screen controls");
  await waitFrames(page, 3);

  // Walk: the stick pushed up.
  const stick = await controlAt(page, "MoveStick");
  const p0 = flat((await state(page)).Position);
  await drag(page, stick, { x: stick.x, y: stick.y - stick.h * 0.4 }, { holdMs: 1500 });
  const p1 = flat((await state(page)).Position);
  check(distance(p0, p1) > 0.5, "the stick walks", `moved ${distance(p0, p1).toFixed(2)}`);

  // Turn: a drag across the look pad, then walk again: another direction.
  const shoot = await controlAt(page, "Shoot");
  await drag(page, padSpot, { x: padSpot.x + Phone.width * 0.25, y: padSpot.y }, { steps: 8 });
  await drag(page, stick, { x: stick.x, y: stick.y - stick.h * 0.4 }, { holdMs: 1500 });
  const p2 = flat((await state(page)).Position);
  const turned = angle([p1[0] - p0[0], p1[1] - p0[1]], [p2[0] - p1[0], p2[1] - p1[1]]);
  check(distance(p1, p2) > 0.5 && turned > 20, "a drag on the look pad turns", `turned ${turned.toFixed(1)} degrees`);

  // Dig: look down at the ground, hold Shoot.
  await drag(page, padSpot, { x: padSpot.x, y: padSpot.y + Phone.height * 0.45 }, { steps: 8 });
  const before = await state(page);
  await page.touchscreen.touchStart(shoot.x, shoot.y);
  await hold(page, 3000, 6);
  if (shots) writeFileSync(join(shots, "web-dig.png"), await page.screenshot());
  await page.touchscreen.touchEnd();
  await waitFrames(page, 5);
  const after = await state(page);
  check(after.Battery < before.Battery, "a held Shoot uses the battery", `${before.Battery} -> ${after.Battery}`);
  check(
    after.ModifiedChunks > before.ModifiedChunks,
    "a held Shoot digs the terrain",
    `${before.ModifiedChunks} -> ${after.ModifiedChunks} chunks changed`,
  );
  const late = lines.filter(glError);
  check(late.length === 0, "no GL error in the game", late.join(" | "));
  await page.close();
}

async function persistenceCase(browser) {
  const file = join(here, "persistence.mjs");
  if (!existsSync(file)) {
    console.log("(no tests/web/persistence.mjs: the save across a reload is not checked)");
    return;
  }
  console.log("a save survives a reload");
  const { run } = await import(pathToFileURL(file).href);
  const helpers = { openPage, state, waitState, waitFrames, hold, controlAt, drag, check, sleep, Phone };
  await run(browser, site, helpers);
}

async function offlineCase(browser) {
  console.log("offline after the first visit: from the menu through a dig, a sale and a save");
  const { run } = await import(pathToFileURL(join(here, "offline.mjs")).href);
  await run(browser, site, { check, sleep });
}

async function scriptedCase(browser) {
  console.log("a scripted run ends where the runner's does");
  const script = "determinism.script";
  const seconds = "5.4";
  const lines = [];
  const page = await openPage(
    browser,
    `?fetch=test/${script}@/${script}&args=--new,--seed,1234,--seconds,${seconds},--script,/${script}`,
    lines,
    // Small: the picture does not change the run, and the software renderer is slow.
    { width: 320, height: 180, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true },
  );
  await page.waitForFunction(() => /\{.*\}\s*$/.test(document.getElementById("output").textContent), {
    timeout: 240000,
    polling: 250,
  });
  const web = JSON.parse(
    (await page.evaluate(() => document.getElementById("output").textContent)).trim().split("\n").pop(),
  );
  await page.close();
  const data = mkdtempSync(join(tmpdir(), "burrak-web-sim-"));
  const scriptPath = join(here, "..", "portable", script);
  let native;
  try {
    const out = execFileSync(sim, ["play", "--new", "--seed", "1234", "--seconds", seconds, "--script", scriptPath], {
      env: { ...process.env, BURRAK_DATA_DIR: data },
      encoding: "utf8",
    });
    native = JSON.parse(out.trim().split("\n").pop());
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
  // The game's own fields; the host's (advert counts, the place the device reports) are the
  // platform's.
  const game = (s) => {
    const keep = {};
    for (const key of Object.keys(native).sort()) if (/^[A-Z]/.test(key)) keep[key] = s[key];
    return JSON.stringify(keep);
  };
  check(game(web) === game(native), "the web run's final state is the runner's", `\n    web    ${game(web)}\n    runner ${game(native)}`);
}

// CPU seconds used so far by a process and everything under it (Linux's /proc, 100 ticks a
// second): ./test's own count leaves out Chromium's processes, which it does not wait for.
function treeCpuSeconds(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0)
      if (p === root) {
        total += t;
        break;
      }
  }
  return total / 100;
}

const started = Date.now();
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-default-apps",
    "--disable-dev-shm-usage",
    "--no-first-run",
    "--mute-audio",
    "--autoplay-policy=no-user-gesture-required",
  ],
});
try {
  for (const c of [playCase, persistenceCase, offlineCase, scriptedCase]) {
    const caseStart = Date.now();
    try {
      await c(browser);
      console.log(`  (${((Date.now() - caseStart) / 1000).toFixed(1)} s)`);
    } catch (error) {
      check(false, c.name, error.stack || String(error));
    }
  }
} finally {
  const pid = browser.process()?.pid;
  if (pid) console.log(`Chromium's CPU time: ${treeCpuSeconds(pid).toFixed(1)} s`);
  await browser.close();
}
console.log(`web stage: ${((Date.now() - started) / 1000).toFixed(1)} s`);
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
