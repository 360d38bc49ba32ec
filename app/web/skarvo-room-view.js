// "View in your room": the room's furniture in the phone's own AR viewer.
// Android opens the service's model of a stored room in Scene Viewer; iOS
// gets a USDZ made here from the model and opens it with AR Quick Look;
// everything else downloads the glTF binary. A stored room (?id= in the
// address) takes its model from the service, any other is built by the app.
const page = window.skarvoPage;
const agent = navigator.userAgent;
const android = /Android/i.test(agent);
const ios = /iPhone|iPad|iPod/i.test(agent) || (/Macintosh/.test(agent) && navigator.maxTouchPoints > 1);

function storedId() {
  const id = new URLSearchParams(window.location.search).get("id");
  return id && /^[A-Za-z0-9_-]{1,64}$/.test(id) ? id : null;
}

function modelUrl(id) {
  return new URL("models/" + id + ".glb", window.location.href).href;
}

async function modelBytes() {
  const id = storedId();
  if (id) {
    const answer = await fetch(modelUrl(id));
    if (!answer.ok) throw new Error("the service has no model of this room (HTTP " + answer.status + ")");
    return new Uint8Array(await answer.arrayBuffer());
  }
  if (!Module.ccall("skarvo_room_model", "number", [], [])) throw new Error("the room holds no furniture");
  return Module.skarvoRoomModel;
}

function sceneViewerLink(url) {
  const file = encodeURIComponent(url);
  return (
    "intent://arvr.google.com/scene-viewer/1.0?file=" + file + "&mode=ar_preferred#Intent;scheme=https;" +
    "package=com.google.ar.core;action=android.intent.action.VIEW;S.browser_fallback_url=" + file + ";end;"
  );
}

// three.js is loaded only here: no other path needs it.
async function usdz(bytes) {
  const { GLTFLoader } = await import("./three-GLTFLoader.js");
  const { USDZExporter } = await import("./three-USDZExporter.js");
  const gltf = await new GLTFLoader().parseAsync(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), "");
  const data = await new USDZExporter().parseAsync(gltf.scene);
  return new Blob([data], { type: "model/vnd.usdz+zip" });
}

// A link clicked once: AR Quick Look wants the picture inside a rel="ar" link.
function follow(attributes) {
  const link = document.createElement("a");
  Object.assign(link, attributes);
  if (attributes.rel) link.rel = attributes.rel;
  if (attributes.rel === "ar") link.appendChild(document.createElement("img"));
  link.id = "view-in-room-link";
  document.body.appendChild(link);
  page.roomView = { href: link.href, rel: link.rel, download: link.download };
  link.click();
  setTimeout(() => link.remove(), 60000);
}

async function viewInRoom() {
  const id = storedId();
  if (android && id) return follow({ href: sceneViewerLink(modelUrl(id)) });
  const bytes = await modelBytes();
  if (ios) return follow({ href: URL.createObjectURL(await usdz(bytes)), rel: "ar" });
  const blob = new Blob([bytes], { type: "model/gltf-binary" });
  follow({ href: URL.createObjectURL(blob), download: "skarvo-room.glb" });
}

const style = document.createElement("style");
// Above the room's own corner buttons; on an upright phone the menu sheet has
// the bottom, so the button goes under the top bar and its AR button.
style.textContent =
  "#view-in-room{position:fixed;right:16px;bottom:72px;z-index:1;min-height:44px;padding:10px 16px;border:0;" +
  "border-radius:6px;background:#2f6f5e;color:#fff;font:14px 'DejaVu Sans',sans-serif;cursor:pointer}" +
  "@media (pointer:coarse) and (orientation:portrait){#view-in-room{bottom:auto;top:112px}}";
document.head.appendChild(style);

const label = "View in your room";
const button = document.createElement("button");
button.id = "view-in-room";
button.type = "button";
button.textContent = label;
// Shown only over the room itself, never over the app's windows or start-up screens.
button.hidden = true;
// Asked every frame, so a window opening takes the button away before a click can reach it.
function followTheRoom() {
  const fits = typeof Module !== "undefined" && Module.calledRun && Module.ccall("skarvo_room_in_view", "number", [], []);
  button.hidden = !fits;
  requestAnimationFrame(followTheRoom);
}
requestAnimationFrame(followTheRoom);
button.addEventListener("click", () => {
  viewInRoom().catch((e) => {
    console.warn("View in your room: " + e.message);
    // Said where the customer looks, then the button is itself again.
    button.textContent = "No 3D model: " + e.message;
    setTimeout(() => (button.textContent = label), 4000);
  });
});
document.body.appendChild(button);
