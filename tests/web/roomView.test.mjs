// "View in your room" per phone: Android's Scene Viewer link to the service's
// model of the stored room, iOS's AR Quick Look link to a USDZ made in the
// page, a glTF download elsewhere; and the service's model endpoint itself.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import { launchBrowser, newPage, rememberCountry, saveScene, startService, waitForStep, webDir } from "./support.mjs";

const dealer = "webshop@skarvo.example";  // no splash: the start-up flow ends in the room
const agents = {
  android: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36",
  ios: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1",
};
const snapshot = readFileSync(new URL("../../content/catalogue/scenes/living.json", import.meta.url), "utf8");
const products = JSON.parse(snapshot).products.length;

let service, browser, sceneId;

before(async () => {
  // The service builds models with the app's own exporter.
  if (process.env.SKARVO_EXE) process.env.SKARVO_SERVICE_MODEL_EXPORTER = process.env.SKARVO_EXE;
  service = await startService(webDir);
  browser = await launchBrowser();
  sceneId = await saveScene(service.url, snapshot);
});

after(async () => {
  await browser?.close();
  await service?.stop();
});

function glbJson(bytes) {
  const view = Buffer.from(bytes);
  assert.equal(view.toString("ascii", 0, 4), "glTF", "a glTF binary");
  return JSON.parse(view.toString("utf8", 20, 20 + view.readUInt32LE(12)));
}

const productNodes = (gltf) => gltf.nodes.filter((n) => n.extras && n.extras.itemNumber !== undefined).length;

async function openRoom(agent, id) {
  const page = await newPage(browser, { viewport: { width: 960, height: 540 }, ...(agent ? { userAgent: agent } : {}) });
  await rememberCountry(page, 1);
  await page.goto(`${service.url}/?${id ? `id=${id}&` : ""}dealer=${dealer}`);
  await waitForStep(page, "room");
  return page;
}

test("the button shows over the room only, not over the country choice", async () => {
  const page = await newPage(browser, { viewport: { width: 960, height: 540 } });
  try {
    await page.goto(service.url + "/");
    await waitForStep(page, "country-selector");
    await page.waitForTimeout(1200);
    assert.equal(await page.isVisible("#view-in-room"), false);
  } finally {
    await page.context().close();
  }
});

test("the service builds a stored room's model and refuses other names", async () => {
  const answer = await fetch(`${service.url}/models/${sceneId}.glb`);
  assert.equal(answer.status, 200, service.log());
  assert.equal(answer.headers.get("content-type"), "model/gltf-binary");
  const first = Buffer.from(await answer.arrayBuffer());
  assert.equal(productNodes(glbJson(first)), products);
  // Kept: the second answer is the same bytes.
  const again = Buffer.from(await (await fetch(`${service.url}/models/${sceneId}.glb`)).arrayBuffer());
  assert.ok(first.equals(again));
  for (const name of ["0123456789abcdef0123456789abcdef.glb", `${sceneId}.gltf`, "..%2Fservice.db.glb", ".glb"])
    assert.equal((await fetch(`${service.url}/models/${name}`)).status, 404, name);
});

test("Android: a Scene Viewer link to the service's model of the stored room", async () => {
  const page = await openRoom(agents.android, sceneId);
  try {
    await page.click("#view-in-room");
    await page.waitForFunction(() => window.skarvoPage.roomView, null, { timeout: 10000 });
    const link = await page.evaluate(() => window.skarvoPage.roomView);
    const model = `${service.url}/models/${sceneId}.glb`;
    assert.ok(
      link.href.startsWith(`intent://arvr.google.com/scene-viewer/1.0?file=${encodeURIComponent(model)}&mode=ar_preferred#Intent;`),
      link.href,
    );
    assert.match(link.href, /;package=com\.google\.ar\.core;action=android\.intent\.action\.VIEW;.*;end;$/);
  } finally {
    await page.context().close();
  }
});

test("iOS: an AR Quick Look link to a USDZ made in the page from the stored room's model", async () => {
  const page = await openRoom(agents.ios, sceneId);
  try {
    await page.click("#view-in-room");
    await page.waitForFunction(() => window.skarvoPage.roomView, null, { timeout: 60000 });
    const link = await page.evaluate(() => window.skarvoPage.roomView);
    assert.equal(link.rel, "ar");
    assert.match(link.href, /^blob:/);
    const usdz = await page.evaluate(async () => {
      const bytes = new Uint8Array(await (await fetch(window.skarvoPage.roomView.href)).arrayBuffer());
      const text = new TextDecoder("latin1").decode(bytes);
      return { zip: bytes[0] === 0x50 && bytes[1] === 0x4b, size: bytes.length, usda: /\.usda/.test(text) };
    });
    assert.ok(usdz.zip && usdz.usda && usdz.size > 1000, JSON.stringify(usdz));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});

test("elsewhere: a download of the stored room's model", async () => {
  const page = await openRoom(null, sceneId);
  try {
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 30000 }), page.click("#view-in-room")]);
    assert.equal(download.suggestedFilename(), "skarvo-room.glb");
    assert.equal(productNodes(glbJson(readFileSync(await download.path()))), products);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});
