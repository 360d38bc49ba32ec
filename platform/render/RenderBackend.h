#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/RenderStats.h"
#include "platform/render/RenderView.h"
#include "platform/render/SceneLighting.h"

class RenderTarget;
class UIDrawList;

// Turns prepared views into pixels. A frame is BeginFrame, one DrawView per
// camera in depth order, DrawOverlay, then EndFrame. Graphics does the CPU work (culling,
// draw lists, lighting) the same way for every backend.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;

    // Output: `target`, or the screen (the current context's window) when null.
    virtual void BeginFrame(RenderTarget* target, int width, int height) = 0;
    virtual void DrawView(const RenderView& view, const DrawList& list, const SceneLighting& lighting,
                          RenderStats& stats) = 0;
    // Widgets over everything drawn so far: pixel quads, alpha blended, in list order.
    virtual void DrawOverlay(const UIDrawList& list, RenderStats& stats) = 0;
    virtual void EndFrame() = 0;

    // RGBA8 of a rectangle of `target` (the screen's last frame when null),
    // rows bottom-up. False when there is nothing to read.
    virtual bool ReadPixels(const RenderTarget* target, int x, int y, int width, int height,
                            std::vector<uint8_t>& rgba) = 0;

    // Share of the work done that lets the first frames of the room draw without
    // stalling (ShaderWarmUp); 1 when there is none or it is finished.
    float PreparationProgress() const { return _preparation ? _preparation() : 1; }
    // Installed by the shell that started such work; empty when it is over.
    void SetPreparation(std::function<float()> progress) { _preparation = std::move(progress); }

private:
    std::function<float()> _preparation;
};
