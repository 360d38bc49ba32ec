// The page on a phone, held upright and turned: every button a thumb can
// hit (44 CSS px both ways), reached through touch from the country choice
// to the room and on to a mail sent, the address typed and pasted into the
// page's own text field.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import AxeBuilder from "@axe-core/playwright";

import { readFileSync } from "node:fs";
import {
  launchBrowser,
  receiveMail,
  rememberCountry,
  saveScene,
  settle,
  shot,
  startService,
  waitForStep,
  watchPage,
  webDir,
} from "./support.mjs";

const portrait = { width: 390, height: 844 };
const landscape = { width: 844, height: 390 };
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const minTarget = 44;

const roomDump = (page) => page.evaluate(() => window.skarvoPage.roomDump());

// Dumps the room until `done` says yes; the last dump, or an error naming what was last seen.
async function dumpUntil(page, done, what, timeout = 30000) {
  const until = Date.now() + timeout;
  for (;;) {
    // Before the app has its world the page answers nothing yet.
    const dump = (await roomDump(page)) ?? {};
    if (done(dump)) return dump;
    if (Date.now() > until)
      throw new Error(`${what}: not seen in ${timeout} ms; last step ${dump.step}, buttons ${Object.keys(dump.buttons || {})}`);
    await page.waitForTimeout(200);
  }
}

const pathEnding = (map, suffix) => Object.keys(map || {}).find((k) => k.endsWith(suffix));

// The buttons on the canvas smaller than a fingertip (in CSS px) or cut by its edge, with the
// interface at rest.
async function smallTargets(page) {
  const dump = await dumpUntil(page, (d) => !d.moving, "the interface at rest");
  const css = await page.evaluate(() => window.innerWidth);
  const perCss = dump.screen[0] / css;
  const small = [];
  for (const [path, [x, y, w, h]] of Object.entries(dump.buttonRects)) {
    // Off the canvas (scrolled away or slid out) is not a target.
    if (x + w <= 0 || y + h <= 0 || x >= dump.screen[0] || y >= dump.screen[1]) continue;
    // A row of a scrolled list may run past the edge: its list clips it and scrolls it into view.
    const scrolled = path.includes("/Rows/Grid/");
    if (!scrolled && (x < -1 || y < -1 || x + w > dump.screen[0] + 1 || y + h > dump.screen[1] + 1))
      small.push(`${path}: cut by the edge`);
    const size = [w / perCss, h / perCss];
    if (size[0] < minTarget || size[1] < minTarget) small.push(`${path}: ${size.map((v) => v.toFixed(1)).join("x")}`);
  }
  return small;
}

// The page's serious and critical accessibility faults, as axe finds them.
async function seriousFaults(page) {
  const { violations } = await new AxeBuilder({ page }).analyze();
  return violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

// Taps the button whose path ends in `suffix` once it shows, with a finger.
async function tap(page, suffix) {
  const dump = await dumpUntil(page, (d) => pathEnding(d.buttons, suffix) && !d.moving, `the button ${suffix}`);
  const [x, y] = dump.buttons[pathEnding(dump.buttons, suffix)];
  const css = await page.evaluate(() => window.innerWidth);
  const perCss = dump.screen[0] / css;
  await page.touchscreen.tap(x / perCss, y / perCss);
  await settle(page, 4);
}

let service, browser;
before(async () => {
  service = await startService(webDir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

test("the page loads its files by content-hashed names, each with a brotli and a gzip copy", async () => {
  const html = await (await fetch(service.url + "/")).text();
  const names = [...html.matchAll(/(?:src|href)="([^"]+\.(?:js|wasm|data))"/g)].map((m) => m[1]);
  assert.ok(names.length >= 6, html);
  for (const name of names) {
    assert.match(name, /^[\w-]+\.[0-9a-f]{8,64}\.[a-z]+$/);
    for (const copy of [name, name + ".br", name + ".gz"]) assert.ok(existsSync(join(webDir, copy)), copy);
  }
});

test("a browser that reads Danish first gets the country choice in Danish", async () => {
  const context = await browser.newContext({ viewport: portrait, ...phone, locale: "da-DK" });
  try {
    const page = watchPage(await context.newPage());
    await page.goto(service.url + "/");
    await waitForStep(page, "country-selector");
    const dump = await dumpUntil(page, (d) => d.window?.texts.includes("Vælg dit land"), "the Danish title");
    assert.equal(dump.step, "country-selector");
  } finally {
    await context.close();
  }
});

describe("a first visit on a phone", () => {
  let page;
  before(async () => {
    const context = await browser.newContext({ viewport: portrait, ...phone });
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: service.url });
    page = watchPage(await context.newPage());
    await page.goto(service.url + "/");
  });
  after(async () => page.context().close());

  test("the country choice has buttons a thumb can hit, upright and turned", async () => {
    await waitForStep(page, "country-selector");
    await settle(page, 3);
    await shot(page, "phone-01-countries");
    assert.deepEqual(await smallTargets(page), []);
    assert.deepEqual(await seriousFaults(page), []);
    // The closed loading overlay is out of the tree; the canvas has a name and a description.
    const tree = await page.evaluate(() => ({
      overlayHidden: document.getElementById("loading").hidden,
      name: document.getElementById("canvas").getAttribute("aria-label"),
      said: document.getElementById("announcer").textContent,
    }));
    assert.deepEqual(tree, { overlayHidden: true, name: "Skarvo configurator", said: "Choose your country" });
    // In the browser's language (this one reads English first).
    assert.ok((await roomDump(page)).window.texts.includes("Choose your country"));
    await page.setViewportSize(landscape);
    await settle(page, 4);
    await shot(page, "phone-02-countries-landscape");
    assert.deepEqual(await smallTargets(page), []);
    await page.setViewportSize(portrait);
    await settle(page, 4);
    // And the dealer's own way in.
    await tap(page, "CountrySelector/Card/DealerLoginButton");
    await dumpUntil(page, (d) => pathEnding(d.buttons, "DealerLogin/Card/BackButton"), "the dealer login");
    await shot(page, "phone-02b-dealer-login");
    assert.deepEqual(await smallTargets(page), []);
    await tap(page, "DealerLogin/Card/BackButton");
    await dumpUntil(page, (d) => pathEnding(d.buttons, "/Grid/United Kingdom"), "the countries again");
  });

  test("touch leads from the country choice into the room, whose buttons a thumb can hit", async () => {
    await tap(page, "/Grid/United Kingdom");
    await tap(page, "Confirm/ConfirmButton");
    await waitForStep(page, "splash", 60000);
    await tap(page, "DealerSplash/Card/Start");
    await waitForStep(page, "room");
    await settle(page, 4);
    await shot(page, "phone-03-room");
    assert.deepEqual(await smallTargets(page), []);
    assert.deepEqual(await seriousFaults(page), []);
    await page.setViewportSize(landscape);
    await settle(page, 4);
    await shot(page, "phone-04-room-landscape");
    assert.deepEqual(await smallTargets(page), []);
    await page.setViewportSize(portrait);
    await settle(page, 4);
    assert.deepEqual(page.errors, []);
  });

  test("the address typed and pasted into the page's own field is the one the mail goes to", async () => {
    await tap(page, "RoomButtons/PriceListButton");
    await tap(page, "ShopButtons/Email");
    const dump = await dumpUntil(page, (d) => pathEnding(d.inputs, "EmailWindow/Card/Input") && !d.moving, "the mail field");
    const [x, y] = dump.inputs[pathEnding(dump.inputs, "EmailWindow/Card/Input")];
    const perCss = dump.screen[0] / (await page.evaluate(() => window.innerWidth));
    await page.touchscreen.tap(x / perCss, y / perCss);
    await page.waitForFunction(() => document.activeElement?.id === "field");
    // A field a phone offers its e-mail keyboard and the stored addresses for, named as the window names it.
    const field = await page.evaluate(() => {
      const f = document.getElementById("field");
      const box = f.getBoundingClientRect();
      return { type: f.type, inputMode: f.inputMode, autocomplete: f.autocomplete, name: f.getAttribute("aria-label"),
               middle: [box.x + box.width / 2, box.y + box.height / 2] };
    });
    const { middle, name, ...kind } = field;
    assert.deepEqual(kind, { type: "email", inputMode: "email", autocomplete: "email" });
    assert.ok(name && dump.window.texts.includes(name), name);
    assert.ok(Math.abs(middle[0] - x / perCss) < 2 && Math.abs(middle[1] - y / perCss) < 2, String(middle));

    // Backspace edits the page's field (the app's window must leave it alone), and a paste goes in whole.
    await page.keyboard.type("Annax", { delay: 20 });
    await page.keyboard.press("Backspace");
    await page.evaluate(() => navigator.clipboard.writeText(".Berg@Example.com"));
    await page.keyboard.press("Control+V");
    await settle(page, 3);
    const typed = (d) => d.inputValues[pathEnding(d.inputValues, "EmailWindow/Card/Input")];
    const shown = await dumpUntil(page, (d) => typed(d) === "Anna.Berg@Example.com", "the pasted address in the app");
    assert.equal(shown.window.name, "EmailWindow");
    await shot(page, "phone-05-mail-address");
    assert.deepEqual(await seriousFaults(page), []);

    await tap(page, "EmailWindow/Card/Send");
    await dumpUntil(page, (d) => d.window?.name !== "EmailWindow", "the mail window closing after the send");
    assert.equal(await page.evaluate(() => document.getElementById("field").hidden), true);
    const mail = await receiveMail(service.outbox, "anna.berg@example.com");
    assert.match(mail.links[0], /\?id=/);
    assert.deepEqual(page.errors, []);
  });
});

// Every window a customer opens on a phone, upright and turned, over a
// furnished room: its buttons a thumb can hit, none cut by the screen's edge.
describe("the windows on a phone", () => {
  let page;
  before(async () => {
    const snapshot = readFileSync(new URL("../../content/catalogue/scenes/living.json", import.meta.url), "utf8");
    const id = await saveScene(service.url, snapshot);
    const context = await browser.newContext({ viewport: portrait, ...phone });
    page = watchPage(await context.newPage());
    await rememberCountry(page, 2);
    await page.goto(`${service.url}/?id=${id}`);
    const products = JSON.parse(snapshot).products.length;
    const ready = (d) => d.step === "room" && d.products?.length >= products;
    const dump = await dumpUntil(page, (d) => ready(d) || pathEnding(d.buttons, "DealerSplash/Card/Start"), "the room", 120000);
    if (!ready(dump)) await tap(page, "DealerSplash/Card/Start");
    await dumpUntil(page, ready, "the stored room", 60000);
  });
  after(async () => page.context().close());

  // Measures the open window upright and turned; `name` names the screenshots.
  async function measure(name) {
    const found = [];
    for (const [side, view] of [["", portrait], ["-landscape", landscape]]) {
      await page.setViewportSize(view);
      await settle(page, 4);
      await shot(page, `phone-${name}${side}`);
      for (const fault of await smallTargets(page)) found.push(`${side || "upright"} ${fault}`);
    }
    await page.setViewportSize(portrait);
    await settle(page, 4);
    return found;
  }

  // The wall's sizes are typed on a number pad.
  async function numberPad() {
    const dump = await roomDump(page);
    const [x, y] = dump.inputs[pathEnding(dump.inputs, "WallWindow/Card/Width")];
    const perCss = dump.screen[0] / portrait.width;
    await page.touchscreen.tap(x / perCss, y / perCss);
    await page.waitForFunction(() => document.activeElement?.id === "field");
    assert.equal(await page.evaluate(() => document.getElementById("field").inputMode), "numeric");
    await page.keyboard.press("Escape");
    await settle(page, 2);
  }

  const windows = [
    { name: "06-price-list", open: "RoomButtons/PriceListButton", close: "PricelistWindow/Card/Close" },
    { name: "07-gallery", open: "RoomButtons/GalleryButton", close: "GalleryWindow/Card/Close" },
    { name: "08-wall", open: "LeftMenu/WallButton", close: "WallWindow/Card/Close", check: numberPad },
    { name: "10-popup", open: "LeftMenu/ReturnToSeries", close: "Popup/Card/Cancel" },
  ];
  for (const w of windows)
    test(`${w.name.slice(3)}: buttons a thumb can hit`, async () => {
      await tap(page, w.open);
      await dumpUntil(page, (d) => pathEnding(d.buttons, w.close), `the window's ${w.close}`);
      assert.deepEqual(await measure(w.name), []);
      if (w.check) await w.check();
      await tap(page, w.close);
      await dumpUntil(page, (d) => !pathEnding(d.buttons, w.close), "the window closing");
    });

  // Turning the room with a finger draws at the resolution the measured frames
  // allow (at most full size), and at full size once the finger is off and the
  // view still.
  test("an orbit draws at the resolution the frames allow, and sharp once still", async () => {
    const cdp = await page.context().newCDPSession(page);
    const finger = (type, x) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y: 300, id: 1 }] });
    const scales = [];
    await finger("touchStart", 300);
    await settle(page, 2);
    for (let i = 1; i <= 40; ++i) {
      await finger("touchMove", 300 - 4 * i);
      await settle(page, 1);
      scales.push(await page.evaluate(() => Module.skarvoRenderScale));
    }
    await finger("touchEnd", 0);
    assert.ok(scales.every((s) => s >= 0.25 && s <= 1), String(scales));
    // On the software renderer the moving frames are the cheaper ones.
    assert.ok(scales.some((s) => s < 1), String(scales));
    await page.waitForFunction(() => Module.skarvoRenderScale === 1, null, { timeout: 10000 });
  });

  // The keyboard and screen readers reach the app's buttons as the page's own,
  // and hear the total and the popups' messages.
  test("the app's buttons are the page's too, and its prices and messages are read out", async () => {
    const mirrored = (suffix) => `#actions button[data-path$="${suffix}"]`;
    await page.waitForSelector(mirrored("RoomButtons/PriceListButton"), { state: "attached" });
    assert.equal(await page.textContent(mirrored("RoomButtons/PriceListButton")), "Price list");
    await page.focus("#canvas");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.parentNode.id), "actions");

    await page.focus(mirrored("RoomButtons/PriceListButton"));
    await shot(page, "phone-11-keyboard-on-a-button");
    await page.keyboard.press("Enter");
    const dump = await dumpUntil(page, (d) => d.window?.name === "PricelistWindow" && !d.moving, "the price list");
    const total = dump.window.texts.find((t) => t.startsWith("Total"));
    await page.waitForFunction((t) => document.getElementById("price-status").textContent === t, total);
    assert.deepEqual(await seriousFaults(page), []);
    await page.waitForSelector(mirrored("PricelistWindow/Card/Close"), { state: "attached" });
    await page.focus(mirrored("PricelistWindow/Card/Close"));
    await page.keyboard.press("Space");
    await dumpUntil(page, (d) => d.window === null, "the price list closing");

    await tap(page, "LeftMenu/ReturnToSeries");
    await page.waitForFunction(() => document.getElementById("messages").textContent.startsWith("Return to series"));
    await tap(page, "Popup/Card/Cancel");
  });

  test("inspector: buttons a thumb can hit", async () => {
    // The popup of the test before gone and the interface at rest, so the tap reaches the room.
    const atRest = (d) => !d.moving && d.window === null && !pathEnding(d.buttons, "Popup/Card/Cancel");
    const { products, screen } = await dumpUntil(page, atRest, "the room at rest");
    // A door: the inspector heads it with its cabinet and lists the way to it.
    const cabinet = products.find((p) => p.key.startsWith("DOOR") && p.carrier !== null && p.grip);
    const perCss = screen[0] / portrait.width;
    await page.touchscreen.tap(cabinet.grip[0] / perCss, cabinet.grip[1] / perCss);
    await dumpUntil(page, (d) => pathEnding(d.buttons, "Inspector/Card/Table/Info/Crumbs/Crumb"), "the inspector");
    assert.deepEqual(await measure("09-inspector"), []);
  });
});
