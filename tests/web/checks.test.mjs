// The browser's platform layer checked inside a page served by the real
// service (WebChecks.cpp): digests, fetch, storage and the page bridge.
import { test } from "node:test";
import assert from "node:assert/strict";

import { checksDir, launchBrowser, mergedFolder, newPage, startService, webDir } from "./support.mjs";

test("platform checks pass in the browser", async () => {
  const service = await startService(mergedFolder(webDir, checksDir), { removeStatic: true });
  const browser = await launchBrowser();
  try {
    const page = await newPage(browser);
    await page.goto(service.url + "/checks.html");
    await page.waitForFunction(() => window.Module && Module.checksDone, null, { timeout: 60000 });
    const lines = await page.evaluate(() => Module.lines);
    const summary = lines.find((l) => l.startsWith("web checks:"));
    assert.match(summary ?? lines.join("\n"), /web checks: \d+ passed, 0 failed/, lines.join("\n"));
    // The checks ask for one missing file on purpose.
    const missing = (e) => /no-such-file\.txt|status of 404/.test(e);
    assert.deepEqual(page.errors.filter((e) => !missing(e)), []);
  } finally {
    await browser.close();
    await service.stop();
  }
});
