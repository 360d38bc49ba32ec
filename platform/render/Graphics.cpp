/*
 * Turns the current world into frames on whichever backend is installed. RenderFrame gathers the
 * lights once, then DrawCamera makes a view for each camera, builds its culled draw list and hands
 * both to the backend; widgets and overlays follow before the frame ends. FrameSignature walks the
 * same views, lists and widgets but feeds them to a digest instead of drawing. The backend,
 * overlays, widget builder and scratch list live in function-local statics, created on first use.
 */
#include "platform/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Digest64.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/Frustum.h"
#include "platform/render/IOverlayCamera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderView.h"
#include "platform/render/SceneLighting.h"
#include "platform/render/Texture2D.h"
#include "platform/render/UIDrawList.h"
#include "platform/render/UIImage.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/window/Screen.h"

namespace {
// Starts with a null backend, so backend() can be dereferenced before a shell installs one.
std::unique_ptr<RenderBackend>& BackendSlot() {
    static std::unique_ptr<RenderBackend> slot = std::make_unique<NullRenderBackend>();
    return slot;
}

struct OverlayEntry {
    int id;
    Graphics::Overlay fn;
};
std::vector<OverlayEntry>& Overlays() {
    static std::vector<OverlayEntry> list;
    return list;
}
int g_nextOverlay = 0;

Graphics::WidgetDrawList& WidgetSlot() {
    static Graphics::WidgetDrawList build;
    return build;
}

// Calling an empty std::function would throw, so an unset builder yields an empty list.
UIDrawList Widgets() {
    return WidgetSlot() ? WidgetSlot()() : UIDrawList{};
}

// One list reused across frames: the builder keeps its capacity.
DrawList& ScratchList() {
    // DrawCamera and FrameSignature share this list, so its contents must be used up before the
    // next Build.
    static DrawList list;
    return list;
}

float ToLinear(float v) {
    // The sRGB decoding curve: a short linear part near black, then a power. 0.04 gives about
    // 0.0031 and 0.5 gives about 0.214.
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
}  // namespace

RenderBackend& Graphics::backend() {
    return *BackendSlot();
}

void Graphics::SetWidgetDrawList(WidgetDrawList build) {
    WidgetSlot() = std::move(build);
}

void Graphics::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // Null is swapped for a null backend to keep the slot filled. The previous backend is
    // destroyed by this assignment; ExchangeBackend keeps it alive.
    BackendSlot() = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

std::unique_ptr<RenderBackend> Graphics::ExchangeBackend(std::unique_ptr<RenderBackend> backend) {
    // The slot is empty from here until SetBackend fills it, so nothing in between may call
    // backend().
    std::unique_ptr<RenderBackend> previous = std::move(BackendSlot());
    SetBackend(std::move(backend));
    return previous;
}

Color Graphics::ToLinear(const Color& c) {
    // The leading :: picks the float helper, which this member's name would otherwise hide. Alpha
    // is not a light value and passes unchanged.
    return {::ToLinear(c.r), ::ToLinear(c.g), ::ToLinear(c.b), c.a};
}

int Graphics::AddOverlay(Overlay fn) {
    // Ids start at 1, so 0 can serve callers as "no overlay".
    int id = ++g_nextOverlay;
    Overlays().push_back({id, std::move(fn)});
    return id;
}

void Graphics::RemoveOverlay(int id) {
    // An unknown id removes nothing.
    std::erase_if(Overlays(), [id](const OverlayEntry& e) { return e.id == id; });
}

void Graphics::RunOverlays(int width, int height) {
    auto copy = Overlays();  // an overlay may remove itself
    // Because the loop runs over a copy, an overlay removed by an earlier one still runs this
    // time, and one added during the loop first runs on the next call.
    for (auto& e : copy)
        e.fn(backend(), width, height);
}

RenderView Graphics::MakeView(Camera& camera, int width, int height) {
    RenderView v;
    Rect px = camera.PixelRectFor(width, height);
    // Keep the viewport on the output.
    float x0 = std::clamp(px.x, 0.0f, static_cast<float>(width));
    float y0 = std::clamp(px.y, 0.0f, static_cast<float>(height));
    float x1 = std::clamp(px.xMax(), 0.0f, static_cast<float>(width));
    float y1 = std::clamp(px.yMax(), 0.0f, static_cast<float>(height));
    // Edges are clamped rather than sizes: x from -100 to 400 becomes 0 to 400. A rectangle wholly
    // outside collapses to zero width or height, which DrawCamera skips.
    v.viewport = Rect::MinMaxRect(x0, y0, x1, y1);
    // A rectangle without height gets aspect 1 rather than a division by zero.
    float aspect = px.height > 0 ? px.width / px.height : 1.0f;
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.ProjectionMatrixFor(aspect);
    v.position = camera.transform()->position();
    v.forward = camera.transform()->forward();
    v.clearColor = camera.clearColor;
    v.background = camera.backgroundColor;
    v.orthographic = camera.orthographic;
    v.nearClip = camera.nearClipPlane;
    v.farClip = camera.farClipPlane;
    return v;
}

void Graphics::GatherLighting(World& world, SceneLighting& out) {
    // Drops lights left from an earlier call; without a RenderSettings object the defaults stay in
    // force.
    out = SceneLighting();
    if (RenderSettings* rs = world.FindObjectOfType<RenderSettings>()) {
        // Intensity multiplies after the conversion to linear, so doubling it doubles the light.
        float k = rs->ambientIntensity;
        out.ambientSky = ToLinear(rs->ambientSkyColor) * k;
        out.ambientEquator = ToLinear(rs->ambientEquatorColor) * k;
        out.ambientGround = ToLinear(rs->ambientGroundColor) * k;
        out.reflectionIntensity = rs->reflectionIntensity;
        out.exposure = rs->exposure;
        out.ambientOcclusion = rs->ambientOcclusion;
    }
    // At most one light casts shadows: the first lit directional light that asks for them. It goes
    // to the front because the lit shader takes its shadows from the first light. A point light P
    // followed by shadowed directional lights D and E ends up as D, P, E, with E unshadowed.
    bool shadowTaken = false;
    for (Light* l : world.FindObjectsOfType<Light>()) {
        // Skipped before the shadow choice, so a switched-off light can't use up the single shadow
        // place.
        if (l->intensity <= 0) continue;
        SceneLighting::LightInfo info;
        // The cast relies on both enums numbering their kinds alike; change them together.
        info.type = static_cast<SceneLighting::Type>(l->lightType);
        info.position = l->transform()->position();
        info.direction = l->transform()->forward();
        info.color = ToLinear(l->color) * l->intensity;
        // The scaling may have touched alpha, so it is set back to 1.
        info.color.a = 1;
        info.range = std::max(0.01f, l->range);
        // Keeps the cone strictly between 0 and 180 degrees: 200 becomes 179.
        info.spotAngle = std::clamp(l->spotAngle, 1.0f, 179.0f);
        info.shadows = !shadowTaken && l->shadows && l->lightType == LightType::Directional;
        info.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
        info.shadowSoftness = std::max(0.0f, l->shadowSoftness);
        if (info.shadows) {
            shadowTaken = true;
            out.lights.insert(out.lights.begin(), info);
        } else {
            out.lights.push_back(info);
        }
    }
}

void Graphics::DrawCamera(World& world, Camera& camera, int width, int height, const SceneLighting& lighting) {
    RenderView view = MakeView(camera, width, height);
    if (view.viewport.width <= 0 || view.viewport.height <= 0) return;
    DrawList& list = ScratchList();
    // Projection times view gives the frustum in world space, where objects are culled before
    // anything reaches the backend.
    DrawListBuilder::Build(world, Frustum(view.projection * view.view), camera.cullingMask, view.position, list,
                           _stats);
    ++_stats.cameras;
    backend().DrawView(view, list, lighting, _stats);
}

void Graphics::RenderFrame(RenderTarget* target) {
    // Counts start afresh per frame here, while RenderCamera adds to them without clearing.
    _stats.Clear();
    World* world = World::CurrentOrNull();
    int width = target ? target->width() : Screen::width();
    int height = target ? target->height() : Screen::height();
    std::vector<Camera*> cameras;
    SceneLighting lighting;
    if (world) {
        cameras = world->FindObjectsOfType<Camera>();
        // A stable sort keeps cameras of equal depth in the order the world returned them.
        std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        GatherLighting(*world, lighting);
        // Cameras with their own target first, so the frame can show what they drew.
        for (Camera* cam : cameras) {
            // A camera aimed at this frame's own target waits for the main pass below, so it is
            // not drawn twice.
            if (!cam->targetTexture || cam->targetTexture == target) continue;
            RenderTarget* own = cam->targetTexture;
            backend().BeginFrame(own, own->width(), own->height());
            DrawCamera(*world, *cam, own->width(), own->height(), lighting);
            backend().EndFrame();
        }
    }
    // Runs even without a world, so the target still gets a frame and overlays still appear.
    backend().BeginFrame(target, width, height);
    if (world) {
        for (Camera* cam : cameras) {
            if (cam->targetTexture && cam->targetTexture != target) continue;
            // Widget cameras only mark who receives pointer events; widgets are drawn below.
            if (cam->gameObject()->GetComponent<IOverlayCamera>()) continue;
            DrawCamera(*world, *cam, width, height, lighting);
        }
        UIDrawList widgets = Widgets();
        if (!widgets.quads.empty()) backend().DrawOverlay(widgets, _stats);
    }
    // Comes after the widgets, so overlays land on top, and before EndFrame, while the frame is
    // still open.
    RunOverlays(width, height);
    backend().EndFrame();
}

bool Graphics::TakeRedrawRequest() {
    // Reading clears the flag: several requests before one call count as one, and a second call
    // returns false.
    bool r = _redrawRequested;
    _redrawRequested = false;
    return r;
}

uint64_t Graphics::FrameSignature() {
    Digest64 d;
    d.Add(Screen::width());
    d.Add(Screen::height());
    World* world = World::CurrentOrNull();
    // Without a world the digest depends on the screen size alone.
    if (!world) return d.value();
    SceneLighting lighting;
    GatherLighting(*world, lighting);
    d.Add(lighting.ambientSky);
    d.Add(lighting.ambientEquator);
    d.Add(lighting.ambientGround);
    d.Add(lighting.exposure);
    d.Add(lighting.ambientOcclusion);
    for (const auto& l : lighting.lights) {
        d.Add(l.position);
        d.Add(l.direction);
        d.Add(l.color);
        d.Add(l.range);
        d.Add(l.spotAngle);
        d.Add(l.shadows);
    }
    // Build needs somewhere to count; a throwaway object leaves the last frame's stats()
    // untouched.
    RenderStats scratch;
    DrawList& list = ScratchList();
    for (Camera* cam : world->FindObjectsOfType<Camera>()) {
        if (cam->gameObject()->GetComponent<IOverlayCamera>()) continue;
        RenderView view = MakeView(*cam, Screen::width(), Screen::height());
        d.Add(cam);
        d.Add(view.view);
        d.Add(view.projection);
        d.Add(view.viewport);
        d.Add(view.background);
        DrawListBuilder::Build(*world, Frustum(view.projection * view.view), cam->cullingMask, view.position, list,
                               scratch);
        d.AddItems(list.opaque);
        d.AddItems(list.transparent);
    }
    UIDrawList widgets = Widgets();
    for (const auto& t : widgets.textures) {
        d.Add(t.key);
        // An entry may have no image. The version is added beside the id so that new content in
        // the same image changes the digest.
        if (t.image) {
            d.Add(t.image->id());
            d.Add(t.image->version());
        }
        d.AddTexture(t.texture);
    }
    for (const auto& q : widgets.quads) {
        d.Add(static_cast<int>(q.kind));
        d.Add(q.rect);
        d.Add(q.uv);
        d.Add(q.texture);
        d.Add(q.color);
        d.Add(q.clipped);
        // The clip rectangle counts only when in use, so a leftover value on an unclipped quad
        // does not force a redraw.
        if (q.clipped) d.Add(q.clip);
    }
    return d.value();
}

void Graphics::RenderCamera(Camera& camera) {
    // The camera's own world wins over the current one, which serves only a camera without a game
    // object.
    World* world = camera.gameObject() ? camera.gameObject()->world() : World::CurrentOrNull();
    if (!world) return;
    RenderTarget* target = camera.targetTexture;
    int width = target ? target->width() : Screen::width();
    int height = target ? target->height() : Screen::height();
    SceneLighting lighting;
    GatherLighting(*world, lighting);
    // Opens and closes a frame of its own, so it must not be called between another BeginFrame and
    // EndFrame. Widgets and overlays are not drawn here.
    backend().BeginFrame(target, width, height);
    DrawCamera(*world, camera, width, height, lighting);
    backend().EndFrame();
}
