// The web build in headless Chromium, served by the real service: the page
// starts the app, the app closes the page's overlay and draws the room, mouse
// and touch reach the room, and the page hands its address attributes over.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  launchBrowser,
  newPage,
  regionDifference,
  regionStats,
  settle,
  shot,
  startService,
  waitForFrames,
  webDir,
} from "./support.mjs";

// A small view keeps the software renderer quick; places are fractions of it
// in the demo room as it opens.
const view = { width: 960, height: 540 };
const floorBox = [0.1, 0.85, 0.9, 0.98];
const wallBox = [0.15, 0.1, 0.85, 0.3];
const tallCabinet = { x: 0.652 * view.width, y: 0.46 * view.height };  // green, on the back wall

let service, browser;
before(async () => {
  service = await startService(webDir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

describe("the configurator page", () => {
  let page;
  before(async () => {
    page = await newPage(browser, { viewport: view });
    await page.goto(service.url + "/?id=4f2a&dealer=dealer@example.com");
  });
  after(async () => page.context().close());

  test("loads, closes its overlay through closeLoadScreen and shows the room", async () => {
    await waitForFrames(page, 3);
    await page.waitForFunction(() => window.skarvoPage.closeLoadScreenCalls > 0);
    assert.equal(await page.evaluate(() => window.skarvoPage.closeLoadScreenCalls), 1);
    await page.waitForFunction(() => document.getElementById("loading").classList.contains("closed"));
    await page.waitForTimeout(300);  // the overlay's fade
    const { png } = await shot(page, "01-room");
    const floor = regionStats(png, floorBox);
    const wall = regionStats(png, wallBox);
    // A wooden floor: warm and grained; a lit wall: bright with light pools.
    assert.ok(floor.warmth > 20 && floor.spread > 2, `floor ${JSON.stringify(floor)}`);
    assert.ok(wall.mean > 150 && wall.spread > 2, `wall ${JSON.stringify(wall)}`);
  });

  test("hands the address attributes to the app", async () => {
    const sent = await page.evaluate(() => window.skarvoPage.sent);
    assert.deepEqual(sent, [["ExternalSceneIDLoader", "GetAttributes", "id=4f2a&dealer=dealer@example.com"]]);
    await settle(page, 2);
    assert.ok(page.logLines.some((l) => l.includes("Attributes received: id=4f2a&dealer=dealer@example.com")));
    assert.ok(page.logLines.some((l) => l.includes("found dealer dealer@example.com")), page.logLines.join("\n"));
  });

  test("a mouse drag moves a cabinet", async () => {
    const before = await shot(page, "02-before-drag");
    await page.mouse.move(tallCabinet.x, tallCabinet.y);
    await page.mouse.down();
    for (let i = 1; i <= 4; ++i) {
      await page.mouse.move(tallCabinet.x + 30 * i, tallCabinet.y);
      await settle(page, 1);
    }
    await page.mouse.up();
    await settle(page, 3);
    const afterDrag = await shot(page, "03-after-drag");
    const source = [tallCabinet.x / view.width - 0.03, 0.35, tallCabinet.x / view.width + 0.01, 0.6];
    assert.ok((regionDifference(before.png, afterDrag.png, source)) > 20, "the cabinet left its place");
    // The view itself did not move: the floor's front edge looks the same.
    assert.ok((regionDifference(before.png, afterDrag.png, [0, 0.9, 1, 1])) < 3, "the camera stayed");
  });

  test("a two-finger pinch zooms the view", async () => {
    const before = await shot(page, "04-before-pinch");
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, spread) =>
      cdp.send("Input.dispatchTouchEvent", {
        type,
        touchPoints:
          type === "touchEnd"
            ? []
            : [
                { x: view.width / 2 - spread, y: 0.78 * view.height, id: 1 },
                { x: view.width / 2 + spread, y: 0.78 * view.height, id: 2 },
              ],
      });
    await touch("touchStart", 40);
    await settle(page, 2);
    for (let spread = 80; spread <= 200; spread += 40) {
      await touch("touchMove", spread);
      await settle(page, 1);
    }
    await touch("touchEnd", 0);
    await settle(page, 4);
    const zoomed = await shot(page, "05-after-pinch");
    // Spreading the fingers brings the room closer: the ceiling band leaves the view.
    const ceilingBefore = regionStats(before.png, [0.3, 0, 0.7, 0.04]);
    const ceilingAfter = regionStats(zoomed.png, [0.3, 0, 0.7, 0.04]);
    assert.ok((regionDifference(before.png, zoomed.png, [0, 0, 1, 1])) > 10, "the view changed");
    assert.ok(Math.abs(ceilingAfter.mean - ceilingBefore.mean) > 10, `ceiling ${ceilingBefore.mean} -> ${ceilingAfter.mean}`);
  });

  test("leaves no errors in the console", () => {
    assert.deepEqual(page.errors, []);
  });
});

test("without attributes the page sends the timeout message", async () => {
  const page = await newPage(browser, { viewport: view });
  try {
    await page.goto(service.url + "/");
    await waitForFrames(page, 3);
    await settle(page, 2);
    assert.deepEqual(await page.evaluate(() => window.skarvoPage.sent), [["ExternalSceneIDLoader", "GetAttributesTimeout", "0"]]);
    assert.ok(page.logLines.some((l) => l.includes("failed with message: GetAttributes Timeout")), page.logLines.join("\n"));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});
