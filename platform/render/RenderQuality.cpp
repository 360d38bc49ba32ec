#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <cctype>

RenderQuality RenderQuality::For(Level level) {
    RenderQuality q;
    q.level = level;
    q.still = Frame{4, true, 1.0f, false, 2048, false};
    switch (level) {
        case Level::High:
            q.moving = q.still;
            break;
        case Level::Medium:
            q.moving = Frame{1, false, 0.75f, true, 2048, true};
            break;
        case Level::Low:
            // A dragged product's shadow is drawn again every frame: at a quarter of the texels.
            // Fragment work grows with the scene's pixels: at 0.4 of the size a software
            // rasteriser keeps up with a drag even when other programs take some of its cores.
            q.moving = Frame{1, false, 0.4f, true, 1024, true};
            break;
    }
    return q;
}

RenderQuality::Level RenderQuality::Auto(const std::string& renderer) {
    return Software(renderer) ? Level::Low : Level::High;
}

bool RenderQuality::Software(const std::string& renderer) {
    std::string r = renderer;
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (r.find(software) != std::string::npos) return true;
    return false;
}

bool RenderQuality::Parse(const std::string& name, const std::string& renderer, RenderQuality& out) {
    if (name == "low") {
        out = For(Level::Low);
    } else if (name == "medium") {
        out = For(Level::Medium);
    } else if (name == "high") {
        out = For(Level::High);
    } else if (name == "auto" || name.empty()) {
        out = For(Auto(renderer));
    } else {
        return false;
    }
    return true;
}

const char* RenderQuality::Name(Level level) {
    switch (level) {
        case Level::Low:
            return "low";
        case Level::Medium:
            return "medium";
        case Level::High:
            return "high";
    }
    return "high";
}

bool RenderQuality::adapts() const {
    return moving.samples != still.samples || moving.ambientOcclusion != still.ambientOcclusion ||
           moving.scale != still.scale || moving.smoothEdges != still.smoothEdges ||
           moving.shadowMapSize != still.shadowMapSize || moving.fastShading != still.fastShading;
}
