#pragma once
#include <memory>

#include "platform/render/GpuResource.h"

class Texture2D;

// A texture object made from a Texture2D's pixels: sRGB for colour pictures,
// linear for data, mipmapped and anisotropically filtered when asked.
class GLTexture final : public GpuResource {
public:
    GLTexture(Texture2D& texture, std::shared_ptr<bool> contextAlive, float maxAnisotropy);
    // How a picture is sampled, as a Texture2D asks for it.
    struct Sampling {
        bool linear = false;
        bool repeat = true;
        bool mipmaps = true;
        bool filter = true;
    };
    // RGBA or RGB pixels (rows as given) sampled as `sampling` says.
    GLTexture(int width, int height, bool rgb, const unsigned char* pixels, const Sampling& sampling,
              std::shared_ptr<bool> contextAlive, float maxAnisotropy);
    // Raw pixels (1 channel: red only; 4: RGBA), bilinear, no mipmaps, clamped;
    // the rows go up as given.
    GLTexture(int width, int height, int channels, const unsigned char* pixels, std::shared_ptr<bool> contextAlive);
    // A 1x1 texture of one colour (RGBA bytes).
    GLTexture(const unsigned char rgba[4], std::shared_ptr<bool> contextAlive);
    ~GLTexture() override;

    unsigned id() const { return _id; }
    bool belongsTo(const std::shared_ptr<bool>& context) const { return _alive == context; }

private:
    std::shared_ptr<bool> _alive;
    unsigned _id = 0;
};
