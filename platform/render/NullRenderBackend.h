#pragma once
#include <utility>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/render/RenderBackend.h"

// Draws nothing: for tests and benchmarks that need the engine's render
// preparation without a GPU. It remembers each view's clear colour, so pixel
// reads return the camera backgrounds (and black where no camera cleared).
class NullRenderBackend final : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void BeginFrame(RenderTarget* target, int width, int height) override;
    void DrawView(const RenderView& view, const DrawList& list, const SceneLighting& lighting,
                  RenderStats& stats) override;
    void DrawOverlay(const UIDrawList& list, RenderStats& stats) override;
    void EndFrame() override;
    bool ReadPixels(const RenderTarget* target, int x, int y, int width, int height,
                    std::vector<uint8_t>& rgba) override;

    // Items handed over in the current / last frame.
    int itemsDrawn() const { return _items; }

private:
    using Clears = std::vector<std::pair<Rect, Color>>;
    static Clears* ClearsOf(const RenderTarget* target);
    static void Fill(const Clears& clears, int x, int y, int width, int height, std::vector<uint8_t>& rgba);

    RenderTarget* _target = nullptr;
    Clears _frame;        // clears of the frame being drawn
    Clears _screen;       // clears of the last screen frame
    bool _screenDrawn = false;
    int _items = 0;
};
