#pragma once
#include <memory>
#include <string>

#include "platform/render/GpuResource.h"

// A framebuffer object: colour (multisampled renderbuffer, or a texture that
// can be read and sampled) and optionally depth; or a depth texture only, for
// shadow maps. Doubles as the backend data of a RenderTarget.
class GLFramebuffer final : public GpuResource {
public:
    enum class Kind { ColorDepth, ColorTexture, DepthTexture, NormalDepth, MaskTexture };

    explicit GLFramebuffer(std::shared_ptr<bool> contextAlive) : _alive(std::move(contextAlive)) {}
    ~GLFramebuffer() override;

    // ColorDepth: colour + depth renderbuffers with `samples` (1 = none).
    // ColorTexture: an RGBA8 texture, plus a depth renderbuffer when `depth`.
    // DepthTexture: a 24-bit depth texture set up for shadow comparison.
    // NormalDepth: RGBA8 colour and 24-bit depth textures, both sampleable.
    // MaskTexture: a single-channel (R8) texture, for values such as occlusion.
    bool Create(Kind kind, int width, int height, int samples, bool depth, std::string& error);
    void Release();

    unsigned fbo() const { return _fbo; }
    unsigned texture() const { return _colorTex ? _colorTex : _depthTex; }
    unsigned depthTexture() const { return _depthTex; }
    int width() const { return _width; }
    int height() const { return _height; }
    int samples() const { return _samples; }
    bool Matches(Kind kind, int width, int height, int samples) const {
        return _fbo && kind == _kind && width == _width && height == _height && samples == _samples;
    }
    bool belongsTo(const std::shared_ptr<bool>& context) const { return _alive == context; }

private:
    std::shared_ptr<bool> _alive;
    Kind _kind = Kind::ColorDepth;
    unsigned _fbo = 0, _colorRb = 0, _depthRb = 0, _colorTex = 0, _depthTex = 0;
    int _width = 0, _height = 0, _samples = 1;
};
