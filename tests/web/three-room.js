// The exported room model shown by three.js, lit like the app lights the
// room (the room dump's "lighting"), seen through the model's own camera.
// Served by threePage.mjs; used by the cross-render test and bench/web.
import * as THREE from "three";
import { GLTFLoader } from "three/addons/loaders/GLTFLoader.js";

// Two shading details of the app's renderer, so colours compare: lights fade
// with 1 / (d^2 + 1) (no glare right at a lamp) and highlights roll off above
// 0.7 instead of clipping.
function matchAppShading() {
  const chunks = THREE.ShaderChunk;
  const falloff = "1.0 / max( pow( lightDistance, decayExponent ), 0.01 )";
  const tone = "vec3 CustomToneMapping( vec3 color ) { return color; }";
  if (!chunks.lights_pars_begin.includes(falloff) || !chunks.tonemapping_pars_fragment.includes(tone))
    throw new Error("this three.js shades lights differently; update matchAppShading");
  chunks.lights_pars_begin = chunks.lights_pars_begin.replace(falloff, "1.0 / ( pow( lightDistance, decayExponent ) + 1.0 )");
  chunks.tonemapping_pars_fragment = chunks.tonemapping_pars_fragment.replace(
    tone,
    `vec3 CustomToneMapping( vec3 color ) {
      color *= toneMappingExposure;
      vec3 over = max( color - 0.7, 0.0 );
      return min( color, vec3( 0.7 ) ) + 0.3 * ( 1.0 - exp( -over / 0.3 ) );
    }`,
  );
}

// The app's shader leaves the 1/pi of the Lambert term out; three keeps it.
const lambert = Math.PI;

function mirrored([x, y, z]) {
  return new THREE.Vector3(x, y, -z);
}

function linearColor([r, g, b]) {
  return new THREE.Color().setRGB(r, g, b, THREE.LinearSRGBColorSpace);
}

function addLights(scene, lighting, box, shadows) {
  const k = lambert * (lighting.exposure ?? 1);
  scene.add(new THREE.HemisphereLight(linearColor(lighting.ambientSky), linearColor(lighting.ambientGround), k));
  const centre = box.getCenter(new THREE.Vector3());
  const radius = box.getSize(new THREE.Vector3()).length() / 2 + 0.5;
  for (const l of lighting.lights) {
    const color = linearColor(l.color);
    const direction = mirrored(l.direction).normalize();
    if (l.type === "directional") {
      const light = new THREE.DirectionalLight(color, k);
      light.position.copy(centre).addScaledVector(direction, -2 * radius);
      light.target.position.copy(centre);
      if (shadows && l.shadows) {
        light.castShadow = true;
        Object.assign(light.shadow.camera, { left: -radius, right: radius, top: radius, bottom: -radius, near: 0.1, far: 4 * radius });
        light.shadow.mapSize.set(2048, 2048);
        light.shadow.bias = -0.0005;
      }
      scene.add(light, light.target);
      continue;
    }
    const position = mirrored(l.position);
    const light =
      l.type === "spot"
        ? new THREE.SpotLight(color, k, l.range, (l.spotAngle / 2) * THREE.MathUtils.DEG2RAD, 0.35, 2)
        : new THREE.PointLight(color, k, l.range, 2);
    light.position.copy(position);
    if (light.target) {
      light.target.position.copy(position).add(direction);
      scene.add(light.target);
    }
    scene.add(light);
  }
}

// Loads `glbUrl` into a canvas of `width` x `height`. Gives the renderer, the
// scene, the model's camera and one entry per product node (its extras and
// its meshes). `matchApp` false: three's own shading.
export async function showRoom({ glbUrl, lighting, width, height, shadows = true, background = 0xff00ff, matchApp = true }) {
  const gltf = await new GLTFLoader().loadAsync(glbUrl);
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(background);
  scene.add(gltf.scene);
  gltf.scene.updateMatrixWorld(true);
  const camera = gltf.cameras[0];
  camera.aspect = width / height;
  camera.updateProjectionMatrix();
  const products = [];
  for (const node of gltf.scene.children) {
    if (node.userData.itemNumber === undefined) continue;
    const meshes = [];
    node.traverse((o) => {
      if (!o.isMesh) return;
      o.castShadow = o.receiveShadow = shadows;
      meshes.push(o);
    });
    products.push({ extras: node.userData, meshes });
  }
  addLights(scene, lighting, new THREE.Box3().setFromObject(gltf.scene), shadows);
  if (matchApp) matchAppShading();
  const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  if (matchApp) renderer.toneMapping = THREE.CustomToneMapping;
  renderer.setPixelRatio(1);
  renderer.setSize(width, height);
  renderer.shadowMap.enabled = shadows;
  renderer.shadowMap.type = THREE.PCFSoftShadowMap;
  document.body.appendChild(renderer.domElement);
  return { renderer, scene, camera, products };
}

// The picture as a PNG data address.
export function picture({ renderer, scene, camera }) {
  renderer.render(scene, camera);
  return renderer.domElement.toDataURL("image/png");
}

// Each product drawn flat in the colour (index + 1) / 255 in red and green
// bytes (low, high) on black, without smoothing, so every pixel names its product.
export function idPicture({ renderer, scene, camera, products }) {
  const ids = new THREE.WebGLRenderer({ antialias: false, preserveDrawingBuffer: true });
  ids.setPixelRatio(1);
  ids.setSize(renderer.domElement.width, renderer.domElement.height);
  ids.outputColorSpace = THREE.LinearSRGBColorSpace;
  const kept = new Map();
  for (const p of products) {
    const id = p.extras.index + 1;
    const flat = new THREE.MeshBasicMaterial();
    flat.color.setRGB((id & 255) / 255, (id >> 8) / 255, 0, THREE.LinearSRGBColorSpace);
    for (const m of p.meshes) {
      kept.set(m, m.material);
      m.material = flat;
    }
  }
  const background = scene.background;
  scene.background = new THREE.Color(0, 0, 0);
  ids.render(scene, camera);
  const url = ids.domElement.toDataURL("image/png");
  scene.background = background;
  for (const [m, material] of kept) m.material = material;
  ids.dispose();
  return url;
}
