// A page of three.js (the npm package) for comparing renderers: served by the
// browser itself from the package folder and from the given files, so no
// server is needed. Its module three-room.js is imported as "/three-room.js".
import { readFileSync } from "node:fs";
import { dirname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const threeDir = join(here, "..", "..", "node_modules", "three");
export const threeOrigin = "http://three.test";

const page = `<!doctype html><html><head><meta charset="utf-8">
<style>html,body{margin:0;background:#000}canvas{display:block}</style>
<script type="importmap">{"imports":{"three":"/three/build/three.module.js","three/addons/":"/three/examples/jsm/"}}</script>
</head><body></body></html>`;

const types = { ".js": "text/javascript", ".glb": "model/gltf-binary", ".json": "application/json", ".html": "text/html" };
const typeOf = (name) => types[name.slice(name.lastIndexOf("."))] || "application/octet-stream";

// A new page of `context` at the three.js origin; `files` maps paths ("/room.glb") to contents.
export async function openThreePage(context, files = {}) {
  const tab = await context.newPage();
  await tab.route(`${threeOrigin}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === "/") return route.fulfill({ contentType: "text/html", body: page });
    if (path === "/three-room.js")
      return route.fulfill({ contentType: typeOf(path), body: readFileSync(join(here, "three-room.js")) });
    if (path in files) return route.fulfill({ contentType: typeOf(path), body: files[path] });
    const file = normalize(join(threeDir, path.slice("/three/".length)));
    if (path.startsWith("/three/") && file.startsWith(threeDir + sep))
      return route.fulfill({ contentType: typeOf(file), body: readFileSync(file) });
    return route.fulfill({ status: 404, body: "" });
  });
  await tab.goto(threeOrigin + "/");
  return tab;
}
