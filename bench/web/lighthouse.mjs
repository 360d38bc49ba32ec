// Lighthouse's mobile audit of the page served by the real service on a free
// loopback port, in this machine's Chromium (its software GPU): performance,
// accessibility and best-practices scores, the load metrics, and every audit
// that did not pass. Slow (about a minute): run by hand, not by the tests.
//   node bench/web/lighthouse.mjs [PATH]   (after scripts/build-web.sh and scripts/build.sh; PATH defaults to /)
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
process.env.SKARVO_WEB_DIR = resolve(process.env.SKARVO_WEB_DIR || join(root, "build", "web"));
process.env.SKARVO_SERVICE_EXE ||= join(root, "build", "service", "skarvo-service");
const { startService } = await import("../../tests/web/support.mjs");

// A free loopback port for Chromium's debugging protocol.
const port = await new Promise((done) => {
  const probe = createServer().listen(0, "127.0.0.1", () => {
    const { port } = probe.address();
    probe.close(() => done(port));
  });
});
const profile = mkdtempSync(join(tmpdir(), "skarvo-lighthouse-"));
const service = await startService(process.env.SKARVO_WEB_DIR);
const chrome = await chromeLauncher.launch({
  chromePath: "/usr/bin/chromium",
  port,
  userDataDir: profile,
  // As the browser tests run it (playwright too starts it without the sandbox).
  chromeFlags: ["--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist"],
});
try {
  const url = service.url + (process.argv[2] || "/");
  const { lhr } = await lighthouse(url, {
    port: chrome.port,
    output: "json",
    logLevel: "error",
    onlyCategories: ["performance", "accessibility", "best-practices"],
  });
  for (const c of Object.values(lhr.categories)) console.log(`${c.title}: ${Math.round(c.score * 100)}`);
  for (const id of ["first-contentful-paint", "largest-contentful-paint", "speed-index", "total-blocking-time",
                    "cumulative-layout-shift", "interactive", "total-byte-weight", "bootup-time", "mainthread-work-breakdown"])
    if (lhr.audits[id]) console.log(`  ${lhr.audits[id].title}: ${lhr.audits[id].displayValue || lhr.audits[id].score}`);
  // Where the time goes: the main thread's kinds of work and the scripts behind it.
  const rows = (id, key, value) => (lhr.audits[id]?.details?.items || []).slice(0, 5).map((i) => `${i[key]} ${Math.round(i[value])} ms`);
  console.log("  main thread: " + rows("mainthread-work-breakdown", "groupLabel", "duration").join(", "));
  console.log("  scripts: " + rows("bootup-time", "url", "total").map((r) => r.replace(service.url, "")).join(", "));
  const lcp = lhr.audits["largest-contentful-paint-element"]?.details?.items?.[0]?.items?.[0]?.node;
  if (lcp) console.log(`  largest paint: ${lcp.snippet}`);
  console.log("Not passed:");
  for (const c of Object.values(lhr.categories))
    for (const ref of c.auditRefs) {
      const a = lhr.audits[ref.id];
      if (ref.weight > 0 && a.score !== null && a.score < 0.9)
        console.log(`  [${c.title}] ${a.title}${a.displayValue ? " (" + a.displayValue + ")" : ""}`);
    }
  console.log(`(${lhr.configSettings.formFactor}, ${lhr.configSettings.throttlingMethod} throttling, Lighthouse ${lhr.lighthouseVersion})`);
} finally {
  await chrome.kill();
  await service.stop();
  rmSync(profile, { recursive: true, force: true });
}
