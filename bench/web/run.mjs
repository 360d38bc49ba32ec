// Web build figures in headless Chromium against the real service on a free
// loopback port: wasm size and the compressed size of everything the page
// loads, time from navigation to the first drawn frame and to the room view,
// and frames per second of the room view.
//   node bench/web/run.mjs [SECONDS]   (after scripts/build-web.sh and scripts/build.sh)
import { statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
process.env.SKARVO_WEB_DIR ||= join(root, "build", "web");
process.env.SKARVO_SERVICE_EXE ||= join(root, "build", "service", "skarvo-service");
const { launchBrowser, newPage, rememberCountry, startService, waitForStep } = await import("../../tests/web/support.mjs");

const seconds = Number(process.argv[2] || 10);
const view = { width: 960, height: 540 };  // as the browser tests (splash button at 631,448)
const service = await startService(process.env.SKARVO_WEB_DIR);
const browser = await launchBrowser();
try {
  const page = await newPage(browser, { viewport: view });
  await rememberCountry(page, 1);
  const transfers = [];
  page.on("response", async (r) => {
    const encoded = Number(r.headers()["content-length"] || 0);
    transfers.push({ url: r.url(), encoding: r.headers()["content-encoding"] || "identity", encoded });
  });
  const started = Date.now();
  await page.goto(service.url + "/?dealer=london@nordic-interiors.example");
  await page.waitForFunction(() => window.skarvoPage.firstFrameMs, null, { timeout: 120000 });
  const firstFrameMs = await page.evaluate(() => window.skarvoPage.firstFrameMs);
  await waitForStep(page, "splash");
  const flowMs = Date.now() - started;
  await page.mouse.click(631, 448);  // the splash's Start
  await waitForStep(page, "room");
  // Frames of the room view with the camera turning (one finger dragging).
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
  const total = own.reduce((s, t) => s + t.encoded, 0);
  const kb = (b) => (b / 1024).toFixed(0) + " KiB";
  console.log(`wasm size:                 ${kb(wasmBytes)} (${kb(byName("skarvo.wasm")?.encoded || 0)} sent, ${byName("skarvo.wasm")?.encoding})`);
  console.log(`page transfer, compressed: ${kb(total)} in ${own.length} files (${own.map((t) => t.url.replace(service.url, "") + " " + kb(t.encoded) + " " + t.encoding).join(", ")})`);
  console.log(`navigation to first frame: ${(firstFrameMs / 1000).toFixed(2)} s`);
  console.log(`navigation to the dealer's splash over the room (start-up downloads done): ${(flowMs / 1000).toFixed(2)} s`);
  console.log(`room view, camera turning:  ${fps.toFixed(1)} frames per second at ${view.width}x${view.height}`);
} finally {
  await browser.close();
  await service.stop();
}
