#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/GpuResource.h"

// An off-screen image to render into (colour plus depth), with read-back.
// A camera draws into it when its targetTexture points here; Graphics can
// draw a whole frame into one.
class RenderTarget {
public:
    // `antiAliasing`: samples per pixel (1 = none); backends may use fewer.
    RenderTarget(int width, int height, int depthBits = 24, int antiAliasing = 4);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    int depthBits() const { return _depthBits; }
    int antiAliasing() const { return _antiAliasing; }

    // RGBA8 pixels of the rectangle, rows bottom-up. False when nothing was
    // rendered into the target yet or the rectangle leaves it.
    bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) const;
    bool ReadPixels(std::vector<uint8_t>& rgba) const { return ReadPixels(0, 0, _width, _height, rgba); }

    // The target pixel reads (Texture2D::ReadPixels) come from; null for the screen.
    static RenderTarget* active() { return _active; }
    static void SetActive(RenderTarget* target) { _active = target; }

    mutable GpuSlot gpu;

private:
    int _width, _height, _depthBits, _antiAliasing;
    static inline RenderTarget* _active = nullptr;
};
