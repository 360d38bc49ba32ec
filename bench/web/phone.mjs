// The page on a phone and on a laptop in headless Chromium against the real
// service on a free loopback port: bytes transferred until the first drawn
// frame, the main thread's time inside WebGL calls until then (what the
// software GPU costs the page), and frames per second while one finger turns
// the room, with the resolution scale of those frames.
//   node bench/web/phone.mjs [SECONDS]   (after scripts/build-web.sh and scripts/build.sh;
//   SKARVO_WEB_DIR names another build's page to compare)
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
process.env.SKARVO_WEB_DIR = resolve(process.env.SKARVO_WEB_DIR || join(root, "build", "web"));
process.env.SKARVO_SERVICE_EXE ||= join(root, "build", "service", "skarvo-service");
const { launchBrowser, rememberCountry, startService, waitForStep, watchPage } = await import("../../tests/web/support.mjs");

const seconds = Number(process.argv[2] || 10);
const plainDealer = "webshop@skarvo.example"; // no splash: the start-up flow ends in the room
const views = [
  { name: "phone 390x844x3", viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: "laptop 1280x720", viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true },
];

// Counts the time spent inside every WebGL 2 call.
function timeWebGl() {
  window.skarvoGlMs = 0;
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof d.value !== "function") continue;
    const call = d.value;
    proto[name] = function (...args) {
      const t = performance.now();
      try {
        return call.apply(this, args);
      } finally {
        window.skarvoGlMs += performance.now() - t;
      }
    };
  }
}

const service = await startService(process.env.SKARVO_WEB_DIR);
const browser = await launchBrowser();
try {
  for (const { name, ...options } of views) {
    const context = await browser.newContext(options);
    const page = watchPage(await context.newPage());
    await rememberCountry(page, 1);
    await page.addInitScript(timeWebGl);
    await page.goto(`${service.url}/?dealer=${plainDealer}`);
    await page.waitForFunction(() => window.skarvoPage.firstFrameMs !== undefined, null, { timeout: 120000 });
    const first = await page.evaluate(() => {
      const at = window.skarvoPage.firstFrameMs;
      const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
      const bytes = entries.filter((e) => e.responseEnd <= at).reduce((sum, e) => sum + e.transferSize, 0);
      return { at, bytes, glMs: window.skarvoGlMs };
    });
    await waitForStep(page, "room");
    await page.waitForTimeout(1000);

    const { width, height } = options.viewport;
    const y = Math.round(height * 0.3);
    const cdp = await context.newCDPSession(page);
    const finger = (type, x) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
    await finger("touchStart", Math.round(width * 0.7));
    const scales = [];
    const f0 = await page.evaluate(() => Module.skarvoFrames), t0 = Date.now();
    for (let x = width * 0.7; Date.now() - t0 < seconds * 1000; x = x > width * 0.3 ? x - 4 : width * 0.7) {
      await finger("touchMove", Math.round(x));
      await page.waitForTimeout(30);
      scales.push(await page.evaluate(() => Module.skarvoRenderScale));
    }
    const fps = ((await page.evaluate(() => Module.skarvoFrames)) - f0) / ((Date.now() - t0) / 1000);
    await finger("touchEnd", 0);
    const known = scales.filter((s) => typeof s === "number");
    const scale = known.length ? (known.reduce((a, b) => a + b, 0) / known.length).toFixed(2) : "n/a";
    const canvas = await page.evaluate(() => [canvas.width, canvas.height].join("x"));
    console.log(
      `${name}: ${(first.bytes / 1024).toFixed(0)} KiB until the first frame (${(first.at / 1000).toFixed(2)} s, ` +
        `${first.glMs.toFixed(0)} ms in WebGL calls); turning: ${fps.toFixed(1)} frames per second, ` +
        `canvas ${canvas}, mean scale of moving frames ${scale}`,
    );
    await context.close();
  }
} finally {
  await browser.close();
  await service.stop();
}
