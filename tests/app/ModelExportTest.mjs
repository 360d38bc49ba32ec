// `skarvo --export-model` for every shipped room (the demo room and the
// gallery's scenes): the Khronos validator finds no error and no warning, and
// the file holds what the room dump of the same run lists (one node per
// product with its item number, the same boxes), with triangles facing the
// way their normals point. An empty room writes no file and says why.
// Exit 77 (skipped) without the npm packages.
//   usage: node ModelExportTest.mjs SKARVO CONTENT_DIR
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [skarvo, content] = process.argv.slice(2);
const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(join(root, "package.json"));
let validator;
try {
  validator = require("gltf-validator");
} catch {
  console.log("Skipped: gltf-validator is missing (npm ci)");
  process.exit(77);
}

const tmp = mkdtempSync(join(tmpdir(), "skarvo-model-"));
const home = join(tmp, "home");
mkdirSync(join(home, ".config"), { recursive: true });
const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache") };

function run(args) {
  return spawnSync(skarvo, ["--content", content, "--demo-room", ...args], { env, encoding: "utf8", timeout: 120000 });
}

// The JSON chunk and the binary chunk of a .glb.
function parseGlb(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  assert.equal(view.getUint32(0, true), 0x46546c67, "glTF magic");
  const jsonLength = view.getUint32(12, true);
  const json = JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + jsonLength)));
  const binStart = 20 + jsonLength + 8;
  return { json, bin: bytes.subarray(binStart) };
}

function accessorData(gltf, bin, index) {
  const a = gltf.accessors[index];
  const v = gltf.bufferViews[a.bufferView];
  const n = { SCALAR: 1, VEC2: 2, VEC3: 3 }[a.type] * a.count;
  const start = bin.byteOffset + (v.byteOffset || 0) + (a.byteOffset || 0);
  return a.componentType === 5126 ? new Float32Array(bin.buffer, start, n) : new Uint32Array(bin.buffer, start, n);
}

function rotate(q, p) {
  const [x, y, z, w] = q;
  const [px, py, pz] = p;
  // p + 2w (q x p) + 2 q x (q x p)
  const cx = y * pz - z * py, cy = z * px - x * pz, cz = x * py - y * px;
  const dx = y * cz - z * cy, dy = z * cx - x * cz, dz = x * cy - y * cx;
  return [px + 2 * (w * cx + dx), py + 2 * (w * cy + dy), pz + 2 * (w * cz + dz)];
}

// A node's box in the engine's space (z mirrored back), from its vertices.
// Also counts triangles whose winding (counter-clockwise fronts) disagrees
// with their vertex normals.
function nodeBox(gltf, bin, node) {
  const lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity];
  let backwards = 0, triangles = 0;
  for (const prim of gltf.meshes[node.mesh].primitives) {
    const pos = accessorData(gltf, bin, prim.attributes.POSITION);
    const nrm = accessorData(gltf, bin, prim.attributes.NORMAL);
    const idx = accessorData(gltf, bin, prim.indices);
    for (let i = 0; i < pos.length; i += 3) {
      const p = rotate(node.rotation, [pos[i], pos[i + 1], pos[i + 2]]).map((c, k) => c + node.translation[k]);
      p[2] = -p[2];
      for (let k = 0; k < 3; ++k) {
        lo[k] = Math.min(lo[k], p[k]);
        hi[k] = Math.max(hi[k], p[k]);
      }
    }
    for (let t = 0; t < idx.length; t += 3) {
      const [a, b, c] = [idx[t], idx[t + 1], idx[t + 2]].map((v) => 3 * v);
      const e1 = [0, 1, 2].map((k) => pos[b + k] - pos[a + k]);
      const e2 = [0, 1, 2].map((k) => pos[c + k] - pos[a + k]);
      const face = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
      const area = Math.hypot(...face);
      if (area < 1e-9) continue;
      const normal = [0, 1, 2].map((k) => nrm[a + k] + nrm[b + k] + nrm[c + k]);
      ++triangles;
      if (face[0] * normal[0] + face[1] * normal[1] + face[2] * normal[2] < 0) ++backwards;
    }
  }
  return { lo, hi, backwards, triangles };
}

const rooms = [
  ["demo room", []],
  ...["hall", "living", "shelving"].map((name) => [`gallery ${name}`, ["--scene-file", join(content, "catalogue", "scenes", `${name}.json`)]]),
];
let failures = 0;
try {
  for (const [label, args] of rooms) {
    const glbPath = join(tmp, "room.glb"), dumpPath = join(tmp, "room.json");
    const r = run([...args, "--export-model", glbPath, "--dump-room", dumpPath]);
    try {
      assert.equal(r.status, 0, `skarvo failed:\n${r.stdout}${r.stderr}`);
      assert.match(r.stdout, /wrote the model /);
      const bytes = new Uint8Array(readFileSync(glbPath));
      const report = await validator.validateBytes(bytes, { maxIssues: 0 });
      const serious = report.issues.messages.filter((m) => m.severity <= 1);
      assert.deepEqual(serious, [], "validator errors or warnings");
      const infos = [...new Set(report.issues.messages.map((m) => m.code))];

      const { json: gltf, bin } = parseGlb(bytes);
      const dump = JSON.parse(readFileSync(dumpPath, "utf8"));
      const products = gltf.scenes[gltf.scene].nodes.map((i) => gltf.nodes[i]).filter((n) => n.extras);
      assert.ok(dump.products.length > 0, "the room is furnished");
      assert.equal(products.length, dump.products.length, "one node per product");
      for (const node of products) {
        const entry = dump.products[node.extras.index];
        assert.equal(node.extras.key, entry.key);
        assert.equal(node.extras.material, entry.material ?? "");
        assert.ok(node.extras.itemNumber && node.extras.name, `item number and name of ${node.name}`);
        const box = nodeBox(gltf, bin, node);
        for (let k = 0; k < 3; ++k) {
          assert.ok(Math.abs(box.lo[k] - entry.bounds.min[k]) < 2e-3, `${entry.key} min ${box.lo} vs ${entry.bounds.min}`);
          assert.ok(Math.abs(box.hi[k] - entry.bounds.max[k]) < 2e-3, `${entry.key} max ${box.hi} vs ${entry.bounds.max}`);
        }
        // Smooth normals on rounded parts may lean a little; a mirrored model would be all backwards.
        assert.ok(box.backwards <= box.triangles * 0.02, `${entry.key}: ${box.backwards} of ${box.triangles} triangles face away`);
      }
      const floorY = Math.min(...dump.products.map((p) => p.bounds.min[1]));
      assert.ok(Math.abs(floorY) < 0.01, `the furniture stands on y = 0 (lowest ${floorY})`);
      const cameras = gltf.nodes.filter((n) => n.camera !== undefined);
      assert.equal(cameras.length, 1, "one camera node");
      console.log(`${label}: ${products.length} products, ${bytes.length} bytes, 0 errors, 0 warnings; infos: ${infos.join(", ") || "none"}`);
    } catch (e) {
      ++failures;
      console.log(`FAIL ${label}: ${e.message}`);
    }
  }

  // The headless demo scene has no furniture: no file, a reason, a failing exit.
  const emptyPath = join(tmp, "empty.glb");
  const empty = run(["--room", "demo/room.json", "--export-model", emptyPath]);
  try {
    assert.notEqual(empty.status, 0, "an empty room fails");
    assert.match(empty.stderr, /model failed: the room holds no furniture/);
    assert.ok(!existsSync(emptyPath) && !existsSync(emptyPath + ".part"), "no file is left");
    console.log("empty room: refused with its reason");
  } catch (e) {
    ++failures;
    console.log(`FAIL empty room: ${e.message}`);
  }
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
console.log(`${rooms.length + 1 - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
