// The same stored room drawn by our page and by three.js (the npm package,
// shadows on) in one headless Chromium at the same size on the same software
// GPU: frames per second of each while the camera turns, and their ratio.
// three.js gets the room as the service's model of it (/models/ID.glb) and
// the page's own lights (the room dump's "lighting").
//   node bench/web/three-vs-page.mjs [SECONDS] [WIDTHxHEIGHT]   (after scripts/build.sh and scripts/build-web.sh)
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = join(root, "build");
process.env.SKARVO_WEB_DIR = resolve(process.env.SKARVO_WEB_DIR || join(build, "web"));
process.env.SKARVO_SERVICE_EXE ||= join(build, "service", "skarvo-service");
// The service builds the model with the app's own exporter.
process.env.SKARVO_SERVICE_MODEL_EXPORTER ||= join(build, "app", "desktop", "skarvo");
const support = await import("../../tests/web/support.mjs");
const { openThreePage } = await import("../../tests/web/threePage.mjs");

const seconds = Number(process.argv[2] || 10);
const [width, height] = (process.argv[3] || "1280x720").split("x").map(Number);
const dealer = "webshop@skarvo.example";  // no splash: the start-up flow ends in the room
const snapshot = readFileSync(join(root, "content", "catalogue", "scenes", "living.json"), "utf8");
const products = JSON.parse(snapshot).products.length;

const service = await support.startService(process.env.SKARVO_WEB_DIR);
const browser = await support.launchBrowser();

// Our page with the stored room, the camera turned by one finger for `seconds`.
async function pageFps(sceneId) {
  const page = await support.newPage(browser, { viewport: { width, height } });
  await support.rememberCountry(page, 1);
  await page.goto(`${service.url}/?id=${sceneId}&dealer=${dealer}`);
  await support.waitForStep(page, "room");
  await page.waitForFunction((n) => window.skarvoPage.roomDump()?.products.length >= n, products, { timeout: 120000 });
  await support.settle(page, 4);
  const lighting = (await page.evaluate(() => window.skarvoPage.roomDump())).lighting;
  const cdp = await page.context().newCDPSession(page);
  const y = Math.round(height * 0.6);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: width - 100, y, id: 1 }] });
  const f0 = await page.evaluate(() => Module.skarvoFrames), t0 = Date.now();
  for (let x = width - 100; Date.now() - t0 < seconds * 1000; x = x > width / 2 ? x - 4 : width - 100) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y, id: 1 }] });
    await page.waitForTimeout(16);
  }
  const fps = ((await page.evaluate(() => Module.skarvoFrames)) - f0) / ((Date.now() - t0) / 1000);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await page.context().close();
  return { fps, lighting };
}

// three.js with the same room, the camera circling it for `seconds`.
async function threeFps(glb, lighting) {
  const context = await browser.newContext({ viewport: { width, height } });
  const tab = await openThreePage(context, { "/room.glb": glb });
  const fps = await tab.evaluate(
    async ({ lighting, width, height, seconds }) => {
      const THREE = await import("three");
      const { showRoom } = await import("/three-room.js");
      const room = await showRoom({ glbUrl: "/room.glb", lighting, width, height, shadows: true });
      const box = new THREE.Box3();
      for (const p of room.products) for (const m of p.meshes) box.expandByObject(m);
      const centre = box.getCenter(new THREE.Vector3());
      const start = room.camera.position.clone().sub(centre);
      let frames = 0;
      const t0 = performance.now();
      await new Promise((done) => {
        const step = (now) => {
          // As the page's orbit: about a tenth of a turn a second around the furniture.
          const turn = ((now - t0) / 1000) * 0.6;
          room.camera.position.copy(start).applyAxisAngle(new THREE.Vector3(0, 1, 0), turn).add(centre);
          room.camera.lookAt(centre);
          room.renderer.render(room.scene, room.camera);
          frames += 1;
          if (now - t0 < seconds * 1000) requestAnimationFrame(step);
          else done();
        };
        requestAnimationFrame(step);
      });
      return frames / ((performance.now() - t0) / 1000);
    },
    { lighting, width, height, seconds },
  );
  await context.close();
  return fps;
}

try {
  const sceneId = await support.saveScene(service.url, snapshot);
  const ours = await pageFps(sceneId);
  const answer = await fetch(`${service.url}/models/${sceneId}.glb`);
  if (answer.status !== 200) throw new Error(`the service built no model (${answer.status}):\n${service.log()}`);
  const three = await threeFps(Buffer.from(await answer.arrayBuffer()), ours.lighting);
  console.log(`room "living" (${products} products) at ${width}x${height}, camera turning, software GPU:`);
  console.log(`  our page:  ${ours.fps.toFixed(1)} frames per second`);
  console.log(`  three.js:  ${three.toFixed(1)} frames per second (shadows on)`);
  console.log(`  ratio:     ${(ours.fps / three).toFixed(2)} (ours / three.js)`);
} finally {
  await browser.close();
  await service.stop();
}
