// The web build in headless Chromium, served by the real service: the page
// starts the app and hands it its address attributes, the app closes the
// page's overlay, runs the start-up flow for the dealer named there and shows
// the room, and mouse and touch reach the room.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import {
  launchBrowser,
  newPage,
  regionDifference,
  regionStats,
  rememberCountry,
  saveScene,
  settle,
  shot,
  startService,
  waitForFrames,
  waitForStep,
  webDir,
} from "./support.mjs";

// A small view keeps the software renderer quick; places are pixels of it.
const view = { width: 960, height: 540 };
const box = (x0, y0, x1, y1) => [x0 / view.width, y0 / view.height, x1 / view.width, y1 / view.height];
const dealer = "london@nordic-interiors.example";  // a demo dealer with a splash screen
const splashStart = { x: 631, y: 448 };
const floorModules = { x: 115, y: 160 };  // the left menu's category
const moduleTile = { x: 65, y: 390 };  // "Floor module 70 cm" in it
const dropPoint = { x: 600, y: 400 };  // the wooden floor in front of the back wall

let service, browser;
before(async () => {
  service = await startService(webDir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

describe("the configurator page with a dealer in its address", () => {
  let page;
  before(async () => {
    page = await newPage(browser, { viewport: view });
    await rememberCountry(page, 1);
    await page.goto(`${service.url}/?dealer=${dealer}`);
  });
  after(async () => page.context().close());

  test("closes its overlay through closeLoadScreen and opens that dealer's splash", async () => {
    await waitForFrames(page, 2);
    await page.waitForFunction(() => document.getElementById("loading").classList.contains("closed"));
    assert.equal(await page.evaluate(() => window.skarvoPage.closeLoadScreenCalls), 1);
    assert.deepEqual(await page.evaluate(() => window.skarvoPage.sent), [
      ["ExternalSceneIDLoader", "GetAttributes", `dealer=${dealer}`],
    ]);
    await waitForStep(page, "splash");
    await settle(page, 3);
    await shot(page, "01-dealer-splash");
    assert.ok(page.logLines.some((l) => l.includes(`found dealer ${dealer}`)));
    assert.ok(page.logLines.some((l) => l.includes("Downloads finished without errors")));
  });

  test("shows the room once the splash is dismissed", async () => {
    await page.mouse.click(splashStart.x, splashStart.y);
    await waitForStep(page, "room");
    await settle(page, 4);
    const { png } = await shot(page, "02-room");
    const floor = regionStats(png, box(300, 470, 940, 530));
    const wall = regionStats(png, box(300, 60, 820, 200));
    // A wooden floor: warm and grained; a lit wall: bright with light pools.
    assert.ok(floor.warmth > 20 && floor.spread > 2, `floor ${JSON.stringify(floor)}`);
    assert.ok(wall.mean > 150 && wall.spread > 2, `wall ${JSON.stringify(wall)}`);
  });

  test("a mouse drag brings a cabinet from the menu into the room", async () => {
    await page.mouse.click(floorModules.x, floorModules.y);
    await settle(page, 4);
    const before = await shot(page, "03-menu-open");
    await page.mouse.move(moduleTile.x, moduleTile.y);
    await page.mouse.down();
    await settle(page, 1);
    for (let i = 1; i <= 5; ++i) {
      const t = i / 5;
      await page.mouse.move(moduleTile.x + t * (dropPoint.x - moduleTile.x), moduleTile.y + t * (dropPoint.y - moduleTile.y));
      await settle(page, 1);
    }
    await page.mouse.up();
    await settle(page, 4);
    const placed = await shot(page, "04-cabinet-placed");
    // The white floor cabinet goes back against the wall behind the drop point.
    const atWall = box(dropPoint.x - 40, 250, dropPoint.x + 60, 335);
    assert.ok(regionDifference(before.png, placed.png, atWall) > 12, "a cabinet stands where it was dropped");
    assert.ok(regionDifference(before.png, placed.png, box(300, 500, 960, 540)) < 3, "the camera stayed");
  });

  test("one finger turns the view", async () => {
    const before = await shot(page, "05-before-orbit");
    const cdp = await page.context().newCDPSession(page);
    const finger = (type, x) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y: 480, id: 1 }] });
    await finger("touchStart", 800);
    await settle(page, 2);
    for (let x = 760; x >= 640; x -= 40) {
      await finger("touchMove", x);
      await settle(page, 1);
    }
    await finger("touchEnd", 0);
    await settle(page, 4);
    const turned = await shot(page, "06-after-orbit");
    assert.ok(regionDifference(before.png, turned.png, box(260, 0, 960, 540)) > 10, "the view turned");
  });

  test("a two-finger pinch zooms the view", async () => {
    const before = await shot(page, "07-before-pinch");
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, spread) =>
      cdp.send("Input.dispatchTouchEvent", {
        type,
        touchPoints:
          type === "touchEnd"
            ? []
            : [
                { x: 620 - spread, y: 440, id: 1 },
                { x: 620 + spread, y: 440, id: 2 },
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
    const zoomed = await shot(page, "08-after-pinch");
    // Spreading the fingers brings the room closer: the ceiling band leaves the view.
    const ceiling = box(300, 0, 900, 20);
    const ceilingBefore = regionStats(before.png, ceiling).mean, ceilingAfter = regionStats(zoomed.png, ceiling).mean;
    assert.ok(regionDifference(before.png, zoomed.png, box(260, 0, 960, 540)) > 10, "the view changed");
    assert.ok(Math.abs(ceilingAfter - ceilingBefore) > 10, `ceiling ${ceilingBefore} -> ${ceilingAfter}`);
  });

  test("leaves no errors in the console", () => {
    assert.deepEqual(page.errors, []);
  });
});

test("a first visit without attributes sends the timeout and asks for the country", async () => {
  const page = await newPage(browser, { viewport: view });
  try {
    await page.goto(service.url + "/");
    await waitForStep(page, "country-selector");
    await settle(page, 3);
    await shot(page, "09-first-visit");
    assert.deepEqual(await page.evaluate(() => window.skarvoPage.sent), [
      ["ExternalSceneIDLoader", "GetAttributesTimeout", "0"],
    ]);
    assert.ok(page.logLines.some((l) => l.includes("failed with message: GetAttributes Timeout")));
    assert.ok(page.logLines.some((l) => l.includes("No dealer. Continuing load as normal")));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});

test("a scene saved through the service opens from the page's ?id=", async () => {
  const snapshot = readFileSync(new URL("../../content/catalogue/scenes/living.json", import.meta.url), "utf8");
  const id = await saveScene(service.url, snapshot);
  const products = JSON.parse(snapshot).products.length;
  const page = await newPage(browser, { viewport: view });
  try {
    await rememberCountry(page, 1);
    await page.goto(`${service.url}/?id=${id}&dealer=${dealer}`);
    await waitForStep(page, "splash");
    await page.mouse.click(splashStart.x, splashStart.y);
    await waitForStep(page, "room");
    const opened = `Opened scene ${id} with ${products} products`;
    const until = Date.now() + 60000;
    while (!page.logLines.some((l) => l.includes(opened)) && Date.now() < until) await page.waitForTimeout(200);
    assert.ok(page.logLines.some((l) => l.includes(opened)), page.logLines.slice(-15).join("\n"));
    await settle(page, 4);
    const { png } = await shot(page, "10-stored-scene");
    // The stored room's dark blue cabinets stand at the back wall's left end,
    // where the start-up flow leaves the bright wall bare.
    const wall = regionStats(png, box(285, 190, 430, 330)).mean;
    assert.ok(wall < 120, `the wall there is ${wall} bright`);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});
