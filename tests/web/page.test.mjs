// The web build in headless Chromium, served by the real service: the page
// starts the app and hands it its address attributes, the app closes the
// page's overlay, runs the start-up flow for the dealer named there and shows
// the room, mouse and touch reach the room, and the customer's room survives
// a reload.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import {
  launchBrowser,
  newPage,
  receiveMail,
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
const priceListButton = { x: 891, y: 26 };
const basketButton = { x: 859, y: 455 };  // "Add to basket" in the price list
// A dealer whose shop takes the basket through the page ("OpenMagento").
const shopDealer = {
  email: "shop@dealer.example",
  name: "Page shop dealer",
  countryID: 2,
  emailPre: "",
  emailPost: "",
  logoUrl: "",
  splashHeader: "",
  splashText: "",
  splashButton: "",
  splashImageUrl: "",
  splashEnabled: false,
  magentoUrl: "",
  magentoPost: "https://shop.dealer.example/basket",
  materialExcludes: [],
  series: [1],
};

// Moves the mouse from one canvas point to another with the button held, a frame per step.
async function drag(page, from, to, steps = 5) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await settle(page, 1);
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await page.mouse.move(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y));
    await settle(page, 1);
  }
  await page.mouse.up();
  await settle(page, 4);
  // On a software rasteriser moving frames are drawn coarser; the still frame follows half a second after.
  await page.waitForTimeout(800);
  await settle(page, 2);
}

const roomDump = (page) => page.evaluate(() => window.skarvoPage.roomDump());

// The place of the shown button (or text field) whose object path ends in `suffix`, or null.
function placeOf(map, suffix) {
  const key = Object.keys(map || {}).find((k) => k.endsWith(suffix));
  return key ? { x: map[key][0], y: map[key][1] } : null;
}

// Dumps the room until `done` says yes (at most `timeout` ms); the last dump.
async function dumpUntil(page, done, what, timeout = 30000) {
  const until = Date.now() + timeout;
  for (;;) {
    const dump = await roomDump(page);
    if (dump && done(dump)) return dump;
    if (Date.now() > until)
      throw new Error(`${what}: not seen in ${timeout} ms; last window ${JSON.stringify(dump?.window)}, buttons ${Object.keys(dump?.buttons ?? {})}`);
    await page.waitForTimeout(200);
  }
}

// Clicks the button whose path ends in `suffix` once it shows.
async function press(page, suffix) {
  const dump = await dumpUntil(page, (d) => placeOf(d.buttons, suffix), `the button ${suffix}`);
  const at = placeOf(dump.buttons, suffix);
  await page.mouse.click(at.x, at.y);
  await settle(page, 4);
}

// Types into the text field whose path ends in `suffix`, as a person does.
async function typeInto(page, suffix, text) {
  const dump = await dumpUntil(page, (d) => placeOf(d.inputs, suffix), `the field ${suffix}`);
  const at = placeOf(dump.inputs, suffix);
  await page.mouse.click(at.x, at.y);
  await settle(page, 2);
  await page.keyboard.type(text, { delay: 20 });
  await settle(page, 2);
}

// The English display texts the service seeds: the London dealer's country speaks English.
const english = Object.fromEntries(
  JSON.parse(readFileSync(new URL("../../content/catalogue/texts/2.json", import.meta.url), "utf8")).variables.map((v) => [
    v.key,
    v.value,
  ]),
);

// Waits until the app has opened the stored scene of the page's ?id=.
async function waitForScene(page, id, products) {
  const opened = `Opened scene ${id} with ${products} products`;
  const until = Date.now() + 60000;
  while (!page.logLines.some((l) => l.includes(opened)) && Date.now() < until) await page.waitForTimeout(200);
  assert.ok(page.logLines.some((l) => l.includes(opened)), page.logLines.slice(-15).join("\n"));
}

let service, browser;
before(async () => {
  service = await startService(webDir, { extraDealers: [shopDealer] });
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
    // The unmasked renderer name shows the rasteriser under the page's generic one.
    assert.ok(page.logLines.some((l) => /Render quality: low on .*SwiftShader/i.test(l)), "software profile picked");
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
    // The menu slides its tiles in and the controls hint fades, both by the clock: with the
    // software profile's quick frames a few frames are not enough.
    await settle(page, 4);
    await page.waitForTimeout(1500);
    await settle(page, 2);
    const before = await shot(page, "03-menu-open");
    await drag(page, moduleTile, dropPoint);
    const placed = await shot(page, "04-cabinet-placed");
    // The white floor cabinet goes back against the wall behind the drop point.
    const atWall = box(dropPoint.x - 40, 250, dropPoint.x + 60, 335);
    assert.ok(regionDifference(before.png, placed.png, atWall) > 12, "a cabinet stands where it was dropped");
    assert.ok(regionDifference(before.png, placed.png, box(300, 500, 960, 540)) < 3, "the camera stayed");
  });

  test("a mouse drag moves the placed cabinet along the wall", async () => {
    const module = (dump) => dump.products.find((p) => p.key === "FLOOR_MODULE_70");
    const before = await roomDump(page);
    const cabinet = module(before);
    assert.ok(cabinet?.grip && cabinet.surface, JSON.stringify(before.products));
    const grip = { x: cabinet.grip[0], y: cabinet.grip[1] };
    const beforePng = (await shot(page, "05-before-move")).png;
    await drag(page, grip, { x: grip.x - 200, y: grip.y });
    const movedPng = (await shot(page, "06-cabinet-moved")).png;
    const after = await roomDump(page);
    assert.equal(after.products.length, before.products.length);
    const moved = module(after);
    // To the left along the same wall, by about what the pointer travelled.
    assert.equal(moved.surface, cabinet.surface);
    assert.ok(moved.screen[0] < cabinet.screen[0] - 120, `on the canvas ${cabinet.screen} -> ${moved.screen}`);
    assert.ok(Math.abs(moved.screen[1] - cabinet.screen[1]) < 15, `on the canvas ${cabinet.screen} -> ${moved.screen}`);
    assert.deepEqual(after.camera.position, before.camera.position, "the camera stayed");
    // What it carries (its plinth) goes with it.
    for (const part of after.products.filter((p) => p.carrier === moved.index))
      assert.ok(Math.abs(part.position[0] - moved.position[0]) < 0.01, JSON.stringify(part));
    // The pixels agree: the old place is bare wall again, the new one shows the cabinet.
    const at = (x) => box(x - 30, cabinet.screen[1] - 30, x + 30, cabinet.screen[1] + 30);
    assert.ok(regionDifference(beforePng, movedPng, at(cabinet.screen[0])) > 12, "the old place changed");
    assert.ok(regionDifference(beforePng, movedPng, at(moved.screen[0])) > 12, "the new place changed");
  });

  // Every frame of the page made to take a quarter of a second, as on a slow machine: a drag
  // whose press, moves and release all come between two frames (or a few) still brings a
  // cabinet in, where the button was released.
  test("a quick drag from the menu brings a cabinet in while frames are slow", async () => {
    await page.evaluate(() => {
      window.slowFrames = true;
      const slow = () => {
        if (!window.slowFrames) return;
        const until = performance.now() + 250;
        while (performance.now() < until);
        requestAnimationFrame(slow);
      };
      requestAnimationFrame(slow);
    });
    try {
      const start = await page.evaluate(() => Module.skarvoFrames);
      await page.waitForTimeout(2000);
      const fps = ((await page.evaluate(() => Module.skarvoFrames)) - start) / 2;
      console.log(`frames per second while slowed: ${fps}`);
      const drags = [
        { to: { x: 620, y: 420 }, pause: 16 },  // human speed: a move every 16 ms
        { to: { x: 800, y: 420 }, pause: 0 },  // as fast as the events go
      ];
      for (const { to, pause } of drags) {
        const before = (await roomDump(page)).products.filter((p) => p.key === "FLOOR_MODULE_70");
        const frame = await page.evaluate(() => Module.skarvoFrames);
        // Sent without waiting for the page to take each one, as a real mouse does.
        const sent = [page.mouse.move(moduleTile.x, moduleTile.y), page.mouse.down()];
        for (let i = 1; i <= 8; ++i) {
          const t = i / 8;
          sent.push(page.mouse.move(moduleTile.x + t * (to.x - moduleTile.x), moduleTile.y + t * (to.y - moduleTile.y)));
          if (pause) await new Promise((r) => setTimeout(r, pause));
        }
        sent.push(page.mouse.up());
        await Promise.all(sent);
        console.log(`a drag with ${pause} ms between moves came in ${(await page.evaluate(() => Module.skarvoFrames)) - frame} frames`);
        await settle(page, 6);
        const after = (await roomDump(page)).products.filter((p) => p.key === "FLOOR_MODULE_70");
        assert.equal(after.length, before.length + 1, `a cabinet came in at ${to.x}`);
        const added = after.find((p) => !before.some((b) => b.index === p.index));
        assert.ok(Math.abs(added.screen[0] - to.x) < 60, `dropped at ${to.x}, stands at ${added.screen}`);
      }
    } finally {
      await page.evaluate(() => (window.slowFrames = false));
    }
    await page.waitForTimeout(800);
    await settle(page, 2);
    await shot(page, "06b-quick-drags");
  });

  // As in web maps and viewers, and as the desktop's wheel: rolled up (away from the user) it comes closer.
  test("the mouse wheel zooms in when rolled up and out when rolled down", async () => {
    const zoom = async () => (await roomDump(page)).camera.pitchYawZoom[2];
    const roll = async (deltaY) => {
      await page.mouse.move(620, 300);
      for (let i = 0; i < 3; ++i) {
        await page.mouse.wheel(0, deltaY);
        await settle(page, 2);
      }
      await settle(page, 6);
    };
    const start = await zoom();
    await roll(-100);
    const closer = await zoom();
    assert.ok(closer < start - 0.05, `rolled up: zoom ${start} -> ${closer}`);
    await roll(100);
    const back = await zoom();
    assert.ok(back > closer + 0.05, `rolled down: zoom ${closer} -> ${back}`);
  });

  test("one finger turns the view", async () => {
    const before = await shot(page, "07-before-orbit");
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
    const turned = await shot(page, "08-after-orbit");
    assert.ok(regionDifference(before.png, turned.png, box(260, 0, 960, 540)) > 10, "the view turned");
  });

  test("a two-finger pinch zooms the view", async () => {
    const before = await shot(page, "09-before-pinch");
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
    const zoomed = await shot(page, "10-after-pinch");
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

// The room that was being furnished, back after a reload.
describe("the customer's room across a reload", () => {
  let page, furnished;
  const keptKey = "skarvo_autosave.json";
  const popupTitle = (dump) => dump.ar.popup;
  const button = (dump, part) => Object.entries(dump.buttons).find(([path]) => path.includes(part))?.[1];
  // The splash passed as a person does, in this page's current size.
  async function enterRoom() {
    await waitForStep(page, "splash");
    await settle(page, 3);
    await page.waitForTimeout(700);  // faded in
    const start = button(await roomDump(page), "DealerSplash/Card/Start");
    assert.ok(start, "no Start button on the splash");
    await page.mouse.click(start[0], start[1]);
    await waitForStep(page, "room");
    await settle(page, 4);
  }
  before(async () => {
    page = await newPage(browser, { viewport: view });
    await rememberCountry(page, 2);  // the United Kingdom: English texts
    await page.goto(`${service.url}/?dealer=${dealer}`);
    await enterRoom();
    await page.mouse.click(floorModules.x, floorModules.y);
    await settle(page, 4);
    await page.waitForTimeout(1500);  // the tiles slide in
    await drag(page, moduleTile, dropPoint);
    furnished = await roomDump(page);
  });
  after(async () => page.context().close());

  test("is kept in the page's storage and offered back with the same bill after a reload", async () => {
    assert.ok(furnished.products.length > 0, "no cabinet came in");
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, keptKey, { timeout: 10000 });
    // Nothing waits to be kept: the page goes without asking.
    const asked = [];
    page.on("dialog", (d) => {
      asked.push(d.type());
      d.accept();
    });
    page.logLines.length = 0;
    // On a phone this time.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.reload();
    await enterRoom();
    await page.waitForFunction(() => window.skarvoPage.roomDump().ar.popup !== null, null, { timeout: 20000 });
    let dump = await roomDump(page);
    assert.equal(popupTitle(dump), "Continue where you left off?");
    assert.equal(dump.products.length, 0);
    await page.waitForTimeout(400);  // faded in
    await settle(page, 2);
    await shot(page, "15-continue-phone");
    const yes = button(dump, "Popup/Card/Ok");
    await page.mouse.click(yes[0], yes[1]);
    await settle(page, 6);
    dump = await roomDump(page);
    assert.equal(dump.products.length, furnished.products.length, JSON.stringify(dump.products));
    assert.deepEqual(dump.products.map((p) => p.key), furnished.products.map((p) => p.key));
    assert.deepEqual(dump.bill, furnished.bill);
    assert.deepEqual(asked, []);
    await shot(page, "16-continued-phone");
  });

  // The page has no camera: no 3D mode is offered, and where it was a click leaves the room as it is.
  test("offers no 3D mode without a camera, and the room stays", async () => {
    await page.setViewportSize({ width: 1280, height: 720 });
    await settle(page, 4);
    let dump = await roomDump(page);
    const priceList = button(dump, "RoomButtons/PriceListButton");
    await page.mouse.click(priceList[0], priceList[1]);
    await settle(page, 6);
    await page.waitForTimeout(400);
    const close = button(await roomDump(page), "PricelistWindow/Card/Close");
    assert.ok(close, "the price list did not open");
    await page.mouse.click(close[0], close[1]);
    await settle(page, 6);
    await page.waitForTimeout(400);
    dump = await roomDump(page);
    assert.equal(button(dump, "3DModeButton"), undefined, "a 3D mode offered without a camera");
    await page.mouse.click(852, 30);  // where the navigation bar's 3D mode sat
    await settle(page, 6);
    dump = await roomDump(page);
    assert.equal(dump.ar.on, false);
    assert.equal(dump.products.length, furnished.products.length);
    assert.deepEqual(dump.bill, furnished.bill);
    await shot(page, "17-navigation-1280");
    assert.deepEqual(page.errors, []);
  });
});

test("a change the page's storage refuses makes leaving the page ask first", async () => {
  const page = await newPage(browser, { viewport: view });
  try {
    await rememberCountry(page, 2);
    await page.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (String(key).startsWith("skarvo_autosave")) throw new DOMException("full", "QuotaExceededError");
        return setItem.call(this, key, value);
      };
    });
    await page.goto(`${service.url}/?dealer=${dealer}`);
    await waitForStep(page, "splash");
    await settle(page, 3);
    await page.waitForTimeout(700);
    await page.mouse.click(splashStart.x, splashStart.y);
    await waitForStep(page, "room");
    await settle(page, 4);
    await page.mouse.click(floorModules.x, floorModules.y);
    await settle(page, 4);
    await page.waitForTimeout(1500);
    await drag(page, moduleTile, dropPoint);
    assert.ok((await roomDump(page)).products.length > 0, "no cabinet came in");
    const asked = [];
    page.on("dialog", (d) => {
      asked.push(d.type());
      d.accept();
    });
    await page.reload();
    await waitForFrames(page, 2);
    assert.deepEqual(asked, ["beforeunload"]);
    assert.ok(page.logLines.some((l) => l.includes("The room could not be kept")), page.logLines.slice(-10).join("\n"));
  } finally {
    await page.context().close();
  }
});

// Where a press lands on the shown button whose object path ends in `suffix`, from the app's own dump.
async function buttonAt(page, suffix) {
  const { buttons } = await roomDump(page);
  const path = Object.keys(buttons).find((p) => p.endsWith(suffix));
  assert.ok(path, `no button ${suffix} on screen: ${Object.keys(buttons).join(", ")}`);
  return { x: buttons[path][0], y: buttons[path][1] };
}

// Chooses a country from the selector with the mouse and confirms it.
async function chooseCountry(page, name) {
  const country = await buttonAt(page, `/Grid/${name}`);
  await page.mouse.click(country.x, country.y);
  await settle(page, 4);
  const confirm = await buttonAt(page, "Confirm/ConfirmButton");
  await page.mouse.click(confirm.x, confirm.y);
}

// The country selector's notice line, above the list: dark red text on the white card.
const noticeBox = box(300, 90, 660, 130);

test("a first visit without a link goes from the country choice to the room", async () => {
  const page = await newPage(browser, { viewport: view });
  try {
    await page.goto(service.url + "/");
    await waitForStep(page, "country-selector");
    await settle(page, 3);
    await shot(page, "11-first-visit");
    assert.deepEqual(await page.evaluate(() => window.skarvoPage.sent), [["ExternalSceneIDLoader", "GetAttributes", ""]]);
    await chooseCountry(page, "United Kingdom");
    await waitForStep(page, "splash", 60000);
    await page.mouse.click(splashStart.x, splashStart.y);
    await waitForStep(page, "room");
    await settle(page, 4);
    await page.waitForTimeout(800);  // the splash fades out
    // The left menu offers the series' products: a tile dragged from it stands in the room.
    await page.mouse.click(floorModules.x, floorModules.y);
    await settle(page, 4);
    await page.waitForTimeout(1500);
    await settle(page, 2);
    await shot(page, "11b-first-visit-menu");
    const before = (await roomDump(page)).products.length;
    await drag(page, moduleTile, dropPoint);
    const after = await roomDump(page);
    assert.equal(after.products.filter((p) => p.key === "FLOOR_MODULE_70").length, 1, JSON.stringify(after.products));
    assert.ok(after.products.length > before);
    assert.ok(!page.logLines.some((l) => /GetAttributes Timeout|failed with message/.test(l)), page.logLines.join("\n"));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});

test("an unknown dealer in the link leads to the country choice, which says why", async () => {
  const page = await newPage(browser, { viewport: view });
  try {
    await rememberCountry(page, 1);
    await page.goto(`${service.url}/?dealer=nobody@unknown.example`);
    await waitForStep(page, "country-selector");
    await settle(page, 3);
    const { png } = await shot(page, "11c-unknown-dealer");
    assert.ok(page.logLines.some((l) => l.includes("nobody@unknown.example is not known")), page.logLines.slice(-20).join("\n"));
    // The notice stands where the introduction was, in the warning colour.
    const notice = regionStats(png, noticeBox);
    assert.ok(notice.warmth > 4 && notice.spread > 10, `notice ${JSON.stringify(notice)}`);
    await chooseCountry(page, "United Kingdom");
    await waitForStep(page, "splash", 60000);
    assert.ok(page.logLines.some((l) => l.includes("Downloads finished without errors")));
    assert.ok(!page.logLines.some((l) => l.includes("Start-up download failed")));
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
    await waitForScene(page, id, products);
    await settle(page, 4);
    const { png } = await shot(page, "12-stored-scene");
    // The stored room's dark blue cabinets stand at the back wall's left end,
    // where the start-up flow leaves the bright wall bare.
    const wall = regionStats(png, box(285, 190, 430, 330)).mean;
    assert.ok(wall < 120, `the wall there is ${wall} bright`);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});

test("the price list hands the bill to the dealer's shop through the page's OpenMagento", async () => {
  const snapshot = readFileSync(new URL("../../content/catalogue/scenes/living.json", import.meta.url), "utf8");
  const id = await saveScene(service.url, snapshot);
  const page = await newPage(browser, { viewport: view });
  try {
    await rememberCountry(page, 1);
    await page.goto(`${service.url}/?id=${id}&dealer=${shopDealer.email}`);
    await waitForStep(page, "room");
    await waitForScene(page, id, JSON.parse(snapshot).products.length);
    await settle(page, 4);
    await page.mouse.click(priceListButton.x, priceListButton.y);
    // The window slid in and still, so its basket button is where the click goes.
    await dumpUntil(page, (d) => d.window?.name === "PricelistWindow" && !d.moving, "the price list at rest");
    await shot(page, "13-price-list");
    assert.deepEqual(await page.evaluate(() => window.skarvoPage.baskets), []);
    await page.mouse.click(basketButton.x, basketButton.y);
    await page.waitForFunction(() => window.skarvoPage.baskets.length > 0, null, { timeout: 20000 });
    await settle(page, 4);
    await shot(page, "14-basket-sent");
    // Item number and count of every bill line, in the bill's order.
    const { bill } = await roomDump(page);
    assert.ok(bill.length >= 5, JSON.stringify(bill));
    const expected = bill.filter((l) => l.count !== 0).flatMap((l) => [l.item, l.count]).join(",");
    assert.deepEqual(await page.evaluate(() => window.skarvoPage.baskets), [expected]);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }
});

// The customer mails the room from the page and opens the mail: the maker's
// texts read as text (no tags), the total stands under the prices, and the
// link in it opens the same room, with the same bill, in the page.
test("a mail sent from the page links the stored room, and the link opens the same bill", async () => {
  const snapshot = readFileSync(new URL("../../content/catalogue/scenes/living.json", import.meta.url), "utf8");
  const products = JSON.parse(snapshot).products.length;
  const id = await saveScene(service.url, snapshot);
  const page = await newPage(browser, { viewport: view });
  let bill;
  try {
    await rememberCountry(page, 1);
    await page.goto(`${service.url}/?id=${id}&dealer=${dealer}`);
    await waitForStep(page, "splash");
    await page.mouse.click(splashStart.x, splashStart.y);
    await waitForStep(page, "room");
    await waitForScene(page, id, products);
    await settle(page, 4);
    await press(page, "RoomButtons/PriceListButton");
    bill = (await roomDump(page)).bill;
    assert.ok(bill.length >= 5, JSON.stringify(bill));
    await press(page, "ShopButtons/Email");
    // As a phone keyboard leaves it: capitalised.
    await typeInto(page, "EmailWindow/Card/Input", "Anna.Berg@Example.com");
    await shot(page, "15-mail-address");
    await press(page, "EmailWindow/Card/Send");
    await dumpUntil(page, (d) => d.window?.name !== "EmailWindow", "the mail window closing after the send");
    assert.deepEqual(page.errors, []);
  } finally {
    await page.context().close();
  }

  const mail = await receiveMail(service.outbox, "anna.berg@example.com");
  assert.ok(!mail.html.includes("&lt;p&gt;"), mail.html);
  assert.ok(mail.html.includes(english.EMAIL_PRE_TABLE) && mail.html.includes(english.EMAIL_POST_TABLE), mail.html);
  const total = mail.rows.at(-1);
  assert.deepEqual(total.slice(0, 3), ["", english.EMAIL_TOTAL_PRICE, ""], JSON.stringify(mail.rows));
  assert.match(total[3], /\d/, "the total under the prices");
  for (const row of mail.rows.slice(0, -1)) assert.equal(row.length, 4, JSON.stringify(row));
  assert.deepEqual(mail.links, [`${service.url}/?id=${mail.sceneId}`, `${service.url}/models/${mail.sceneId}.glb`]);

  // The link, opened in a new visit.
  const visit = await newPage(browser, { viewport: view });
  try {
    await rememberCountry(visit, 1);
    await visit.goto(mail.links[0]);
    // The country's own dealer may greet with a splash first.
    await dumpUntil(visit, (d) => d.step === "room" || placeOf(d.buttons, "DealerSplash/Card/Start"), "the room", 120000);
    if ((await roomDump(visit)).step !== "room") await press(visit, "DealerSplash/Card/Start");
    await waitForStep(visit, "room");
    await waitForScene(visit, mail.sceneId, products);
    await settle(visit, 4);
    await shot(visit, "16-room-from-the-mail");
    // The same lines; the reopened room lists its products in its own order.
    const byItem = (lines) => [...lines].sort((a, b) => a.item.localeCompare(b.item));
    assert.deepEqual(byItem((await roomDump(visit)).bill), byItem(bill));
    assert.deepEqual(visit.errors, []);
  } finally {
    await visit.context().close();
  }
});

// With the service gone after the start, the gallery and the mail window say
// so in the customer's language, with a way to try again, on a laptop and a phone.
test("with the service stopped the gallery and the mail say so on screen", async () => {
  const own = await startService(webDir);
  const page = await newPage(browser, { viewport: { width: 1280, height: 720 } });
  let stopped = false;
  try {
    await rememberCountry(page, 1);
    await page.goto(`${own.url}/?dealer=${dealer}`);
    await waitForStep(page, "splash");
    await press(page, "DealerSplash/Card/Start");
    await waitForStep(page, "room");
    await settle(page, 4);
    await own.stop();
    stopped = true;

    await press(page, "RoomButtons/GalleryButton");
    let dump = await dumpUntil(page, (d) => placeOf(d.buttons, "GalleryWindow/Card/Status/Retry"), "the gallery's Try again");
    assert.ok(dump.window.texts.includes(english.GALLERY_DOWNLOAD_FAILED), JSON.stringify(dump.window));
    await settle(page, 4);
    await shot(page, "17-gallery-service-down");
    await page.setViewportSize({ width: 390, height: 844 });
    await settle(page, 6);
    await shot(page, "17b-gallery-service-down-phone");
    dump = await roomDump(page);
    assert.ok(placeOf(dump.buttons, "GalleryWindow/Card/Status/Retry"), "Try again shows on the phone");
    await page.setViewportSize({ width: 1280, height: 720 });
    await settle(page, 6);
    await press(page, "GalleryWindow/Card/Close");
    // Closed, and the top bar's fade over.
    await dumpUntil(page, (d) => d.window === null, "the gallery closing");
    await page.waitForTimeout(500);
    await settle(page, 2);

    await press(page, "RoomButtons/PriceListButton");
    await press(page, "ShopButtons/Email");
    await typeInto(page, "EmailWindow/Card/Input", "kunde@example.com");
    await press(page, "EmailWindow/Card/Send");
    dump = await dumpUntil(page, (d) => d.window?.texts.includes(english.EMAIL_FAILED_CONNECTION), "the mail's failure");
    assert.equal(dump.window.name, "EmailWindow");
    assert.ok(dump.window.texts.includes(english.EMAIL_RETRY), JSON.stringify(dump.window));
    await settle(page, 4);
    await shot(page, "18-mail-service-down");
    await page.setViewportSize({ width: 390, height: 844 });
    await settle(page, 6);
    await shot(page, "18b-mail-service-down-phone");
  } finally {
    await page.context().close();
    if (!stopped) await own.stop();
  }
});
