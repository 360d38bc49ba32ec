/*
 * Clamps an off-screen image's size and sample count to usable ranges and passes pixel reads to
 * the graphics backend.
 */
#include "platform/render/RenderTarget.h"

#include <algorithm>

#include "platform/render/Graphics.h"
#include "platform/render/RenderBackend.h"

RenderTarget::RenderTarget(int width, int height, int depthBits, int antiAliasing)
    : _width(std::clamp(width, 1, 16384)),
      _height(std::clamp(height, 1, 16384)),
      _depthBits(depthBits),
      _antiAliasing(std::clamp(antiAliasing, 1, 16)) {}

// Clears the shared active pointer when it names this target, so later pixel reads do not follow a
// dead object.
RenderTarget::~RenderTarget() {
    if (_active == this) _active = nullptr;
}

bool RenderTarget::ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) const {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > _width || y + height > _height) return false;
    return Graphics::backend().ReadPixels(this, x, y, width, height, rgba);
}
