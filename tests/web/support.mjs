// Shared by the browser tests: the real service on a free loopback port
// serving a static folder, headless Chromium with WebGL through SwiftShader,
// and screenshots kept in the build folder.
import { spawn, spawnSync } from "node:child_process";
import { copyFileSync, cpSync, mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createHash } from "node:crypto";
import { inflateSync } from "node:zlib";
import { chromium } from "playwright-core";

export const webDir = process.env.SKARVO_WEB_DIR;
export const checksDir = process.env.SKARVO_WEB_CHECKS_DIR;
export const shotsDir = join(dirname(webDir), "web-shots");

// A folder holding copies of every file of the given folders (the service
// serves no links). Removed by the service's stop.
export function mergedFolder(...folders) {
  const dir = mkdtempSync(join(tmpdir(), "skarvo-web-static-"));
  for (const folder of folders) for (const name of readdirSync(folder)) copyFileSync(join(folder, name), join(dir, name));
  return dir;
}

const demoCatalogue = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "content", "catalogue");

// Fills a new service database from the demo catalogue with `extraDealers`
// (dealer records) added.
function importCatalogue(database, extraDealers) {
  const folder = mkdtempSync(join(tmpdir(), "skarvo-web-catalogue-"));
  try {
    cpSync(demoCatalogue, folder, { recursive: true });
    const file = join(folder, "dealers.json");
    const dealers = JSON.parse(readFileSync(file, "utf8"));
    dealers.dealers.push(...extraDealers);
    writeFileSync(file, JSON.stringify(dealers));
    const run = spawnSync(resolve(process.env.SKARVO_SERVICE_EXE), ["import", "--catalogue", folder, "--database", database], {
      encoding: "utf8",
    });
    if (run.status !== 0) throw new Error("the catalogue import failed:\n" + run.stderr);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

export async function startService(staticDir, { removeStatic = false, extraDealers = [] } = {}) {
  const work = mkdtempSync(join(tmpdir(), "skarvo-web-service-"));
  if (extraDealers.length) importCatalogue(join(work, "service.db"), extraDealers);
  const child = spawn(
    resolve(process.env.SKARVO_SERVICE_EXE),
    ["serve", "--bind", "127.0.0.1", "--port", "0", "--database", join(work, "service.db")],
    { cwd: work, env: { ...process.env, SKARVO_SERVICE_STATIC_DIR: staticDir }, stdio: ["ignore", "pipe", "pipe"] },
  );
  let log = "";
  child.stderr.on("data", (d) => (log += d));
  const url = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error("the service did not start:\n" + log)), 20000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /listening on (http:\/\/\S+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => reject(new Error(`the service exited (${code}):\n${log}`)));
    child.on("error", (e) => reject(e));
  });
  return {
    url,
    // Where the service writes the mails it sends (its default outbox, under its working folder).
    outbox: join(work, "outbox"),
    log: () => log,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((r) => (child.exitCode !== null ? r() : child.on("exit", r)));
      rmSync(work, { recursive: true, force: true });
      if (removeStatic) rmSync(staticDir, { recursive: true, force: true });
    },
  };
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist"],
  });
}

// A page whose console errors and uncaught exceptions are collected.
export async function newPage(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, ...options });
  return watchPage(await context.newPage());
}

// Collects the console lines, console errors and uncaught exceptions of a page.
export function watchPage(page) {
  page.errors = [];
  page.logLines = [];
  page.on("console", (m) => {
    page.logLines.push(m.text());
    if (m.type() === "error") page.errors.push(m.text());
  });
  page.on("pageerror", (e) => page.errors.push("page error: " + e.message));
  // The console's "Failed to load resource" names no address; this does.
  page.on("response", (r) => {
    if (r.status() >= 400) page.errors.push(`HTTP ${r.status()} for ${r.url()}`);
  });
  return page;
}

export async function shot(page, name) {
  mkdirSync(shotsDir, { recursive: true });
  const path = join(shotsDir, name + ".png");
  return { path, png: await page.screenshot({ path }) };
}

// The pixels of a screenshot (8-bit RGB or RGBA, not interlaced, as
// Chromium writes them) as RGBA rows.
export function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 4;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString("ascii", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || ![2, 6].includes(body[9])) throw new Error("unexpected PNG format");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0, up = prev[i], corner = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let c = 0; c < 4; ++c) out[(y * width + x) * 4 + c] = c < channels ? line[x * channels + c] : 255;
    prev = line;
  }
  return { width, height, rgba: out };
}

function eachPixel(image, [x0, y0, x1, y1], fn) {
  const xa = Math.round(x0 * image.width), xb = Math.round(x1 * image.width);
  const ya = Math.round(y0 * image.height), yb = Math.round(y1 * image.height);
  for (let y = ya; y < yb; ++y) for (let x = xa; x < xb; ++x) fn((y * image.width + x) * 4);
}

// Mean, spread and warmth (red minus blue) of a rectangle of a screenshot,
// given as fractions of the picture.
export function regionStats(png, box) {
  const image = decodePng(png), px = image.rgba;
  let sum = 0, sq = 0, warm = 0, n = 0;
  eachPixel(image, box, (i) => {
    const l = 0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2];
    sum += l;
    sq += l * l;
    warm += px[i] - px[i + 2];
    ++n;
  });
  const mean = sum / n;
  return { mean, spread: Math.sqrt(Math.max(0, sq / n - mean * mean)), warmth: warm / n };
}

// Mean absolute difference (0..255) of two screenshots of one size in a rectangle.
export function regionDifference(a, b, box) {
  const p = decodePng(a), q = decodePng(b);
  let d = 0, n = 0;
  eachPixel(p, box, (i) => {
    d += Math.abs(p.rgba[i] - q.rgba[i]) + Math.abs(p.rgba[i + 1] - q.rgba[i + 1]) + Math.abs(p.rgba[i + 2] - q.rgba[i + 2]);
    n += 3;
  });
  return d / n;
}

// Waits until the app has drawn `frames` frames.
export function waitForFrames(page, frames, timeout = 60000) {
  return page.waitForFunction((n) => window.Module && Module.skarvoFrames >= n, frames, { timeout });
}

// Waits for `count` more frames than now, so input fed before has been handled and drawn.
export async function settle(page, count = 4) {
  const now = await page.evaluate(() => Module.skarvoFrames);
  await waitForFrames(page, now + count);
}

// Waits until the app reports that step of its start-up flow ("splash", "room", ...).
export async function waitForStep(page, name, timeout = 120000) {
  const line = `start-up step "${name}"`;
  const until = Date.now() + timeout;
  while (!page.logLines.some((l) => l.includes(line))) {
    if (Date.now() > until) throw new Error(`no ${line}; the app said:\n` + page.logLines.slice(-20).join("\n"));
    await page.waitForTimeout(200);
  }
}

// A first visit that already chose this country (the app keeps it in the page's storage).
export function rememberCountry(page, id) {
  return page.addInitScript((country) => {
    localStorage.setItem("skarvo_settings", JSON.stringify({ skarvo_countryID: country }));
  }, id);
}

// Stores a scene snapshot through the service's save-and-send endpoint, signed
// with the demo salt, and gives its scene id.
export async function saveScene(serviceUrl, sceneData, email = "kunde@example.com") {
  const salt = process.env.SKARVO_SERVICE_SALT || "skarvo-demo-salt-v01";
  const jpeg = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10]), Buffer.from("JFIF\0"), Buffer.alloc(64, "x"), Buffer.from([0xff, 0xd9])]);
  const form = new FormData();
  form.append("tokenID", email);
  form.append("token", createHash("md5").update(email + salt).digest("hex"));
  form.append("sceneData", sceneData);
  form.append("tekst", "%3Cp%3EKonfiguration%3C%2Fp%3E");
  form.append("image", jpeg.toString("base64"));
  form.append("email", email);
  const answer = await (await fetch(serviceUrl + "/app/SaveAndSandScene.aspx", { method: "POST", body: form })).json();
  if (!answer.success) throw new Error("the scene was not saved: " + JSON.stringify(answer));
  return answer.sceneID;
}

// Waits for the mail to `recipient` in a service's outbox and reads it as a
// mail reader shows it (tests/support/read_mail.py, Python's email package):
// scene id, picture type, recipient, the HTML, and its table rows and links.
export async function receiveMail(outbox, recipient, timeout = 30000) {
  const until = Date.now() + timeout;
  let file;
  while (!file) {
    let names = [];
    try {
      names = readdirSync(outbox).filter((f) => f.endsWith(".eml"));
    } catch {}
    file = names.find((f) => readFileSync(join(outbox, f), "latin1").includes(`To: <${recipient}>\r\n`));
    if (file) break;
    if (Date.now() > until) throw new Error(`no mail to ${recipient} in ${outbox} after ${timeout} ms`);
    await new Promise((r) => setTimeout(r, 200));
  }
  const out = mkdtempSync(join(tmpdir(), "skarvo-web-mail-"));
  try {
    const script = join(dirname(fileURLToPath(import.meta.url)), "..", "support", "read_mail.py");
    const run = spawnSync("python3", [script, join(outbox, file), join(out, "mail")], { encoding: "utf8" });
    if (run.status !== 0) throw new Error("the mail could not be read:\n" + run.stderr);
    const [sceneId, picture, to, shown] = run.stdout.trimEnd().split("\n");
    return { sceneId, picture, to, html: readFileSync(join(out, "mail.html"), "utf8"), ...JSON.parse(shown) };
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
