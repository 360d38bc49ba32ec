#pragma once
#include <functional>
#include <memory>

#include "platform/math/Color.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderStats.h"

class Camera;
class RenderTarget;
class UIDrawList;
class World;
struct RenderView;
struct SceneLighting;

// Draws the current world through the active backend (the null backend
// unless an app shell installed another). Per frame: every enabled camera in
// depth order, each with its culling mask, clear flag and viewport, then the
// widget kit's draw list, then any added overlays. Cameras that carry an
// IOverlayCamera are left out of the 3D pass: the widgets they serve are drawn
// as the overlay, in screen pixels.
class Graphics {
public:
    using Overlay = std::function<void(RenderBackend& backend, int width, int height)>;
    using WidgetDrawList = std::function<UIDrawList()>;

    static RenderBackend& backend();
    // Installs a backend (nullptr: back to the null backend).
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    // Installs `backend` and hands back the one it replaces.
    static std::unique_ptr<RenderBackend> ExchangeBackend(std::unique_ptr<RenderBackend> backend);

    // One frame of the current world into `target`, or the screen when null
    // (Screen::width() by Screen::height()). Cameras with their own
    // targetTexture render into it first.
    static void RenderFrame(RenderTarget* target = nullptr);
    // One camera into its targetTexture (or the screen), now.
    static void RenderCamera(Camera& camera);

    // The widgets of the current world as a draw list; the widget kit sets it
    // (no widgets are drawn until it does).
    static void SetWidgetDrawList(WidgetDrawList build);

    // Called after the cameras of a frame, before it is finished.
    static int AddOverlay(Overlay fn);
    static void RemoveOverlay(int id);

    static const RenderStats& stats() { return _stats; }

    // A digest of everything the next frame would show (cameras, what they
    // draw and with which materials, lights, widgets, the output size), so a
    // shell can skip frames that would look the same. Overlays added with
    // AddOverlay are not seen: their owners call RequestRedraw when they change.
    static uint64_t FrameSignature();
    static void RequestRedraw() { _redrawRequested = true; }
    // Whether a redraw was requested since the last call.
    static bool TakeRedrawRequest();

    // Display (sRGB) colour to linear light.
    static Color ToLinear(const Color& c);

    static RenderView MakeView(Camera& camera, int width, int height);
    static void GatherLighting(World& world, SceneLighting& out);

private:
    static void DrawCamera(World& world, Camera& camera, int width, int height, const SceneLighting& lighting);
    static void RunOverlays(int width, int height);
    static inline RenderStats _stats;
    static inline bool _redrawRequested = false;
};
