// Finishes the web site after the link: draws the app's icons, writes the service worker with
// the list of every file of the site and a version made from their contents.
//   node make-site.mjs <site folder> <this tools folder>
// The icons are drawn here, from shapes: a pick over strata of rock and a bright ore.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const [site, tools] = process.argv.slice(2);
if (!site || !tools) {
  console.error("usage: node make-site.mjs <site folder> <tools folder>");
  process.exit(2);
}

// ---- PNG ----

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// ---- the picture, in a 1 x 1 square; each shape a signed distance (negative inside) ----

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const clamp = (v) => Math.min(1, Math.max(0, v));
function box(px, py, cx, cy, hx, hy, r = 0) {
  const dx = Math.abs(px - cx) - hx + r;
  const dy = Math.abs(py - cy) - hy + r;
  return Math.hypot(Math.max(dx, 0), Math.max(dy, 0)) + Math.min(Math.max(dx, dy), 0) - r;
}
function segment(px, py, ax, ay, bx, by, r) {
  const vx = bx - ax, vy = by - ay;
  const t = clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
  return Math.hypot(px - ax - vx * t, py - ay - vy * t) - r;
}
function diamond(px, py, cx, cy, r) {
  return (Math.abs(px - cx) + Math.abs(py - cy) * 0.8 - r) * 0.7;
}

const sky = [40, 28, 20];
const strata = [[120, 82, 52], [98, 64, 40], [78, 50, 32], [58, 38, 26]];
const steel = [196, 204, 214];
const handle = [150, 96, 50];
const ore = [110, 230, 255];

// The colour at (x, y) before the background's edge: strata, the ore, the pick.
function paint(x, y, inset) {
  const u = (x - inset) / (1 - 2 * inset);
  const v = (y - inset) / (1 - 2 * inset);
  let c = sky;
  const ground = 0.42 + 0.04 * Math.sin(u * 7.0);
  if (v > ground) {
    const band = Math.min(strata.length - 1, Math.floor((v - ground) / 0.14));
    c = strata[band];
  }
  const aa = 1.5 / 512;
  const cover = (d) => clamp(0.5 - d / aa);
  // The ore in the rock, with a light on its upper face.
  const dOre = diamond(u, v, 0.68, 0.72, 0.11);
  c = mix(c, mix(ore, [255, 255, 255], clamp((0.7 - v) * 3.0)), cover(dOre));
  // The pick: a handle from lower left to upper right, a curved head across its top.
  c = mix(c, handle, cover(segment(u, v, 0.2, 0.86, 0.62, 0.24, 0.035)));
  const head = Math.min(
    segment(u, v, 0.38, 0.16, 0.62, 0.24, 0.04),
    segment(u, v, 0.62, 0.24, 0.82, 0.42, 0.035),
    segment(u, v, 0.82, 0.42, 0.86, 0.52, 0.02),
    segment(u, v, 0.38, 0.16, 0.3, 0.17, 0.02),
  );
  c = mix(c, steel, cover(head));
  return c;
}

// full: the picture fills the square with rounded corners; maskable: it fills the whole square,
// its content within the middle 80 % (the system cuts its own shape).
function icon(size, maskable) {
  const rgba = Buffer.alloc(size * size * 4);
  const inset = maskable ? 0.1 : 0.0;
  for (let py = 0; py < size; py++)
    for (let px = 0; px < size; px++) {
      const x = (px + 0.5) / size;
      const y = (py + 0.5) / size;
      const c = paint(x, y, inset);
      const edge = maskable ? 1 : clamp(0.5 - box(x, y, 0.5, 0.5, 0.5, 0.5, 0.18) * size);
      const i = (py * size + px) * 4;
      rgba[i] = Math.round(c[0]);
      rgba[i + 1] = Math.round(c[1]);
      rgba[i + 2] = Math.round(c[2]);
      rgba[i + 3] = Math.round(255 * edge);
    }
  return png(size, rgba);
}

writeFileSync(join(site, "icon-192.png"), icon(192, false));
writeFileSync(join(site, "icon-512.png"), icon(512, false));
writeFileSync(join(site, "icon-maskable-512.png"), icon(512, true));

// ---- the service worker ----

const files = readdirSync(site)
  .filter((name) => name !== "sw.js" && statSync(join(site, name)).isFile())
  .sort();
const hash = createHash("sha256");
for (const name of files) hash.update(name).update(readFileSync(join(site, name)));
const version = hash.digest("hex").slice(0, 16);
const worker = readFileSync(join(tools, "sw.js"), "utf8")
  .replace("@VERSION@", version)
  .replace("@FILES@", JSON.stringify(["./", ...files]));
writeFileSync(join(site, "sw.js"), worker);
console.log(`site: ${files.length} files kept for offline play, version ${version}`);
