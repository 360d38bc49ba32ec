/*
 * Stands in for a GPU by recording clear rectangles and counting draws. BeginFrame starts an empty
 * record, DrawView adds to it, and EndFrame stores it with the render target or, without one, as
 * the screen. ReadPixels paints an image from the stored record, so it shows the last finished
 * frame, not the one in progress.
 */
#include "platform/render/NullRenderBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/UIDrawList.h"

namespace {
class NullTargetData final : public GpuResource {
public:
    std::vector<std::pair<Rect, Color>> clears;
    bool drawn = false;
};
}  // namespace

NullRenderBackend::Clears* NullRenderBackend::ClearsOf(const RenderTarget* target) {
    // The cast gives null when the slot is empty or holds another kind of resource, and the target
    // then counts as never drawn.
    auto* data = dynamic_cast<NullTargetData*>(target->gpu.resource.get());
    return data && data->drawn ? &data->clears : nullptr;
}

void NullRenderBackend::BeginFrame(RenderTarget* target, int width, int height) {
    _target = target;
    _frame.clear();
    _items = 0;
}

void NullRenderBackend::DrawView(const RenderView& view, const DrawList& list, const SceneLighting& lighting,
                                 RenderStats& stats) {
    // Order matters: Fill paints the clears in sequence, so a later view covers an earlier one
    // where they overlap.
    if (view.clearColor) _frame.push_back({view.viewport, view.background});
    _items += static_cast<int>(list.size());
    stats.drawCalls += static_cast<int>(list.size());
}

void NullRenderBackend::DrawOverlay(const UIDrawList& list, RenderStats& stats) {
    stats.overlayQuads += static_cast<int>(list.quads.size());
}

void NullRenderBackend::EndFrame() {
    if (_target) {
        auto* data = dynamic_cast<NullTargetData*>(_target->gpu.resource.get());
        // The first frame into a target creates its record; later frames reuse it and overwrite
        // the clears.
        if (!data) {
            _target->gpu.resource = std::make_unique<NullTargetData>();
            data = static_cast<NullTargetData*>(_target->gpu.resource.get());
        }
        data->clears = _frame;
        data->drawn = true;
    } else {
        _screen = _frame;
        _screenDrawn = true;
    }
    _target = nullptr;
}

bool NullRenderBackend::ReadPixels(const RenderTarget* target, int x, int y, int width, int height,
                                   std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    const Clears* clears = target ? ClearsOf(target) : (_screenDrawn ? &_screen : nullptr);
    if (!clears) return false;
    Fill(*clears, x, y, width, height, rgba);
    return true;
}

void NullRenderBackend::Fill(const Clears& clears, int x, int y, int width, int height, std::vector<uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // Starts from opaque black by setting each fourth byte to 255.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); };
    for (const auto& [rect, color] : clears) {
        // Clips the rectangle to the requested area and makes it relative to that area. Reading 20
        // pixels from x = 10 with a clear spanning 5 to 25 gives x0 = 0 and x1 = 15. Without
        // overlap the end does not exceed the start, and the loops do nothing.
        int x0 = std::max(x, static_cast<int>(std::lround(rect.x))) - x;
        int y0 = std::max(y, static_cast<int>(std::lround(rect.y))) - y;
        int x1 = std::min(x + width, static_cast<int>(std::lround(rect.xMax()))) - x;
        int y1 = std::min(y + height, static_cast<int>(std::lround(rect.yMax()))) - y;
        uint8_t c[4] = {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px)
                for (int k = 0; k < 4; ++k) rgba[(static_cast<size_t>(py) * width + px) * 4 + k] = c[k];
    }
}
