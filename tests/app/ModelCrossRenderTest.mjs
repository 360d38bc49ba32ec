// The exported demo room drawn by another renderer: three.js (GLTFLoader) in
// headless Chromium, through the model's camera and lit from the room dump,
// against the app's own picture of the furniture alone (--furniture-only) at
// the same size. The furniture's silhouettes overlap (IoU >= 0.95) and every
// product's mean colour, over the pixels both show of it, stays within
// kColourTolerance of the app's (kMetalTolerance for metals: the app mirrors a
// studio environment in them, three.js has none here). Both pictures and a side-by-side are kept in
// the working folder's model-cross-render/. Exit 77 (skipped) without Chromium
// or the npm packages.
//   usage: node ModelCrossRenderTest.mjs SKARVO CONTENT_DIR
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const [skarvo, content] = process.argv.slice(2);
const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
for (const need of ["/usr/bin/chromium", join(root, "node_modules", "playwright-core"), join(root, "node_modules", "three")])
  if (!existsSync(need)) {
    console.log(`Skipped: ${need} is missing`);
    process.exit(77);
  }

const width = 640, height = 400;
// Mean sRGB difference per channel (0..255) a product may show: the two
// renderers share the materials and lights but not their shading details
// (tone curve, ambient gradient, reflections, soft shadows).
const kColourTolerance = 24;
const kMetalTolerance = 48;
const kMinIoU = 0.95;

const tmp = mkdtempSync(join(tmpdir(), "skarvo-cross-"));
const home = join(tmp, "home");
mkdirSync(join(home, ".config"), { recursive: true });
Object.assign(process.env, { HOME: home, XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache") });
const out = resolve("model-cross-render");
mkdirSync(out, { recursive: true });

// The browser tests' helpers want a web build folder; this test uses none.
process.env.SKARVO_WEB_DIR ||= join(tmp, "web");
const { launchBrowser, decodePng } = await import("../web/support.mjs");
const { openThreePage } = await import("../web/threePage.mjs");

function run(args) {
  const r = spawnSync(skarvo, ["--content", content, "--demo-room", "--size", `${width}x${height}`, ...args], {
    encoding: "utf8",
    timeout: 120000,
  });
  assert.equal(r.status, 0, `skarvo ${args.join(" ")} failed:\n${r.stdout}${r.stderr}`);
}

// The furniture of a picture on its flat magenta background.
function isFurniture(px, i) {
  return Math.abs(px[i] - 255) + px[i + 1] + Math.abs(px[i + 2] - 255) > 60;
}

function savePng(path, image) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length);
    head.write(type, 4, "ascii");
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])));
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(image.width, 0);
  ihdr.writeUInt32BE(image.height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc((image.width * 4 + 1) * image.height);
  for (let y = 0; y < image.height; ++y)
    image.rgba.copy(raw, y * (image.width * 4 + 1) + 1, y * image.width * 4, (y + 1) * image.width * 4);
  const sig = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  writeFileSync(path, Buffer.concat([sig, chunk("IHDR", ihdr), chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]));
}

function sideBySide(a, b) {
  const image = { width: a.width * 2, height: a.height, rgba: Buffer.alloc(a.width * 2 * a.height * 4) };
  for (let y = 0; y < a.height; ++y) {
    a.rgba.copy(image.rgba, y * image.width * 4, y * a.width * 4, (y + 1) * a.width * 4);
    b.rgba.copy(image.rgba, (y * image.width + a.width) * 4, y * a.width * 4, (y + 1) * a.width * 4);
  }
  return image;
}

const fromDataUrl = (url) => decodePng(Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));

let browser;
try {
  const glb = join(tmp, "room.glb"), dump = join(tmp, "room.json"), shotPath = join(out, "app.png");
  run(["--export-model", glb]);
  run(["--screenshot", shotPath, "--furniture-only", "--dump-room", dump]);
  const app = decodePng(readFileSync(shotPath));
  const room = JSON.parse(readFileSync(dump, "utf8"));

  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width, height } });
  const tab = await openThreePage(context, { "/room.glb": readFileSync(glb) });
  const errors = [];
  tab.on("pageerror", (e) => errors.push(e.message));
  const [colourUrl, idUrl, metals] = await tab.evaluate(
    async ({ lighting, width, height }) => {
      const { showRoom, picture, idPicture } = await import("/three-room.js");
      const view = await showRoom({ glbUrl: "/room.glb", lighting, width, height });
      const metals = view.products.filter((p) => p.meshes.some((m) => m.material.metalness >= 0.5));
      return [picture(view), idPicture(view), metals.map((p) => p.extras.index)];
    },
    { lighting: room.lighting, width, height },
  );
  assert.deepEqual(errors, [], "page errors");
  const three = fromDataUrl(colourUrl), ids = fromDataUrl(idUrl);
  savePng(join(out, "three.png"), three);
  savePng(join(out, "side-by-side.png"), sideBySide(app, three));
  assert.equal(three.width, app.width);
  assert.equal(three.height, app.height);

  let both = 0, either = 0;
  const sums = new Map();
  for (let i = 0; i < app.rgba.length; i += 4) {
    const a = isFurniture(app.rgba, i), t = isFurniture(three.rgba, i);
    if (a || t) ++either;
    if (!(a && t)) continue;
    ++both;
    const id = ids.rgba[i] + 256 * ids.rgba[i + 1] - 1;
    if (id < 0 || ids.rgba[i + 2] !== 0) continue;
    const s = sums.get(id) || { n: 0, app: [0, 0, 0], three: [0, 0, 0] };
    for (let c = 0; c < 3; ++c) {
      s.app[c] += app.rgba[i + c];
      s.three[c] += three.rgba[i + c];
    }
    ++s.n;
    sums.set(id, s);
  }
  const iou = both / either;
  console.log(`silhouette IoU ${iou.toFixed(4)} (${both} of ${either} pixels)`);
  assert.ok(iou >= kMinIoU, `silhouette IoU ${iou} < ${kMinIoU}`);

  const worst = [];
  for (const [id, s] of sums) {
    if (s.n < 30) continue;  // a few edge pixels say nothing about a colour
    const a = s.app.map((v) => v / s.n), t = s.three.map((v) => v / s.n);
    const diff = Math.max(...a.map((v, c) => Math.abs(v - t[c])));
    const tolerance = metals.includes(id) ? kMetalTolerance : kColourTolerance;
    worst.push({ key: room.products[id].key, material: room.products[id].material, pixels: s.n, diff, a, t, tolerance });
  }
  worst.sort((x, y) => y.diff - x.diff);
  for (const w of worst.slice(0, 5))
    console.log(`  ${w.key} (${w.material}, ${w.pixels} px): app ${w.a.map(Math.round)} three ${w.t.map(Math.round)}, off by ${w.diff.toFixed(1)}`);
  assert.ok(worst.length >= room.products.length / 2, `only ${worst.length} of ${room.products.length} products compared`);
  const off = worst.filter((w) => w.diff > w.tolerance);
  assert.deepEqual(off.map((w) => `${w.key} ${w.diff.toFixed(1)} > ${w.tolerance}`), [], "mean colours too far off");
  console.log(`${worst.length} products' mean colours within ${kColourTolerance} of 255 (metals ${kMetalTolerance}); pictures in ${out}`);
} finally {
  await browser?.close();
  rmSync(tmp, { recursive: true, force: true });
}
