// Web build figures in headless Chromium against the real service on a free
// loopback port: wasm size and the compressed size of everything the page
// loads, time from navigation to the first drawn room frame (cold caches and
// a repeat visit, medians of several visits), and frames per second of the
// room view.
//   node bench/web/run.mjs [SECONDS] [VISITS]   (after scripts/build-web.sh and scripts/build.sh)
import { statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
process.env.SKARVO_WEB_DIR = resolve(process.env.SKARVO_WEB_DIR || join(root, "build", "web"));
process.env.SKARVO_SERVICE_EXE ||= join(root, "build", "service", "skarvo-service");
const { launchBrowser, newPage, rememberCountry, startService, waitForStep, watchPage } = await import(
  "../../tests/web/support.mjs"
);

const seconds = Number(process.argv[2] || 10);
const visits = Number(process.argv[3] || 5);
const view = { width: 960, height: 540 };  // as the browser tests (splash button at 631,448)
const splashDealer = "london@nordic-interiors.example";
const plainDealer = "webshop@skarvo.example";  // no splash: the start-up flow ends in the room
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const s = (ms) => (ms / 1000).toFixed(2) + " s";

const service = await startService(process.env.SKARVO_WEB_DIR);
const browser = await launchBrowser();

// One visit, in a fresh context (empty cache) unless one is given: when each
// step was first drawn, in ms from navigation.
async function visit(dealer, step, context) {
  const page = context ? watchPage(await context.newPage()) : await newPage(browser, { viewport: view });
  if (!context) await rememberCountry(page, 1);
  const transfers = [];
  page.on("response", (r) => {
    const encoded = Number(r.headers()["content-length"] || 0);
    transfers.push({ url: r.url(), encoding: r.headers()["content-encoding"] || "identity", encoded });
  });
  await page.goto(`${service.url}/?dealer=${dealer}`);
  await waitForStep(page, step);
  await page.waitForFunction((name) => name in window.skarvoPage.stepMs, step);
  const times = await page.evaluate(() => ({ first: window.skarvoPage.firstFrameMs, ...window.skarvoPage.stepMs }));
  return { page, times, transfers };
}

try {
  const plain = [], splash = [], first = [], again = [];
  let transfers = [];
  for (let i = 0; i < visits; ++i) {
    const a = await visit(plainDealer, "room");
    plain.push(a.times.room);
    first.push(a.times.first);
    transfers = a.transfers;
    // The same browser again: its cache revalidates the page's files.
    await a.page.close();
    const repeat = await visit(plainDealer, "room", a.page.context());
    again.push(repeat.times.room);
    await a.page.context().close();
    const b = await visit(splashDealer, "splash");
    splash.push(b.times.splash);
    await b.page.context().close();
  }

  // Frames of the room view with the camera turning (one finger dragging).
  const { page } = await visit(plainDealer, "room");
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 800, y: 450, id: 1 }] });
  const f0 = await page.evaluate(() => Module.skarvoFrames), t0 = Date.now();
  for (let x = 800; Date.now() - t0 < seconds * 1000; x = x > 400 ? x - 10 : 800) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y: 450, id: 1 }] });
    await page.waitForTimeout(50);
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  const fps = ((await page.evaluate(() => Module.skarvoFrames)) - f0) / ((Date.now() - t0) / 1000);

  const wasmBytes = statSync(join(process.env.SKARVO_WEB_DIR, "skarvo.wasm")).size;
  const own = transfers.filter((t) => t.url.startsWith(service.url) && !t.url.includes("/app/") && !t.url.includes("/pictures/"));
  const byName = (n) => own.find((t) => t.url.endsWith(n));
  const total = own.reduce((sum, t) => sum + t.encoded, 0);
  const kb = (b) => (b / 1024).toFixed(0) + " KiB";
  console.log(`wasm size:                 ${kb(wasmBytes)} (${kb(byName("skarvo.wasm")?.encoded || 0)} sent, ${byName("skarvo.wasm")?.encoding})`);
  console.log(`page transfer, compressed: ${kb(total)} in ${own.length} files (${own.map((t) => t.url.replace(service.url, "") + " " + kb(t.encoded) + " " + t.encoding).join(", ")})`);
  console.log(`navigation to first frame: ${s(median(first))} (median of ${visits} cold visits)`);
  console.log(`navigation to the first room frame: ${s(median(plain))} (median; ${plain.map(s).join(", ")})`);
  console.log(`navigation to the dealer's splash over the room: ${s(median(splash))} (median; ${splash.map(s).join(", ")})`);
  console.log(`navigation to the first room frame, repeat visit: ${s(median(again))} (median; ${again.map(s).join(", ")})`);
  console.log(`room view, camera turning:  ${fps.toFixed(1)} frames per second at ${view.width}x${view.height}`);
} finally {
  await browser.close();
  await service.stop();
}
