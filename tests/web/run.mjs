// Runs the browser tests with node's test runner; exits 77 (skipped) when the
// web build, Chromium, the npm packages or the service are missing.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const needs = {
  "the web build (scripts/build-web.sh)": join(process.env.SKARVO_WEB_DIR || "", "skarvo.wasm"),
  "the browser checks (scripts/build-web.sh)": join(process.env.SKARVO_WEB_CHECKS_DIR || "", "skarvo-web-checks.wasm"),
  "the service": process.env.SKARVO_SERVICE_EXE || "",
  "Chromium": "/usr/bin/chromium",
  "playwright-core (npm ci)": join(root, "node_modules", "playwright-core", "package.json"),
};
for (const [what, path] of Object.entries(needs)) {
  if (!path || !existsSync(path)) {
    console.log(`Skipped: ${what} is missing (${path || "not set"})`);
    process.exit(77);
  }
}
// Screenshots of this run only.
rmSync(join(dirname(process.env.SKARVO_WEB_DIR), "web-shots"), { recursive: true, force: true });
const files = ["page.test.mjs", "phone.test.mjs", "checks.test.mjs", "roomView.test.mjs"].map((f) => join(here, f));
// A home of this run's own: Chromium and its libraries write their profiles
// and caches there, not into the user's.
const home = mkdtempSync(join(tmpdir(), "skarvo-web-home-"));
const env = {
  ...process.env,
  HOME: home,
  XDG_CONFIG_HOME: join(home, ".config"),
  XDG_CACHE_HOME: join(home, ".cache"),
  XDG_DATA_HOME: join(home, ".local", "share"),
};
// In a process group of its own, so that whatever it started goes with it,
// also after a crash.
const run = spawnSync(process.execPath, ["--test", "--test-concurrency=1", ...files], {
  stdio: "inherit",
  env,
  detached: true,
});
try {
  process.kill(-run.pid, "SIGKILL");
} catch {
  // Nothing was left.
}
rmSync(home, { recursive: true, force: true });
process.exit(run.status ?? 1);
