// Arbitrary bytes as a picture from the network (gallery thumbnails, dealer
// logo and splash): decoded into pixels, which then load into a texture.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/ImageCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = (Log::SetEcho(false), new World());
    (void)world;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (ImageCodec::Decode(data, size, width, height, rgba, &error)) {
        Check(width > 0 && height > 0);
        Check(rgba.size() == static_cast<size_t>(width) * height * 4);
    } else {
        Check(!error.empty());
    }
    Texture2D texture;
    texture.LoadImage(std::vector<uint8_t>(data, data + size));
    return 0;
}
