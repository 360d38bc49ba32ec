#pragma once
#include <string>

// How the window's frames are drawn, as two frame kinds: the full-quality
// frame once the view has been still for a moment, and a cheaper one while
// the user drags or orbits. Levels: high (the full frame always), medium and
// low (lower resolution, no multisampling or ambient occlusion while moving,
// edges smoothed instead, and a coarser shadow map on low); auto picks low on a software rasteriser.
class RenderQuality {
public:
    enum class Level { Low, Medium, High };
    struct Frame {
        int samples = 4;
        bool ambientOcclusion = true;
        float scale = 1.0f;
        bool smoothEdges = false;
        int shadowMapSize = 2048;  // texels a side
        bool fastShading = false;  // the lit program with fewer shadow taps, without occlusion
    };

    Level level = Level::High;
    Frame still;
    Frame moving;

    static RenderQuality For(Level level);
    // "low", "medium", "high"; "auto" (and empty) picks by `renderer` (GL_RENDERER). False on anything else.
    static bool Parse(const std::string& name, const std::string& renderer, RenderQuality& out);
    // Low for software rasterisers, else high.
    static Level Auto(const std::string& renderer);
    // GL_RENDERER names a software rasteriser (Mesa's, or the browsers' SwiftShader).
    static bool Software(const std::string& renderer);
    static const char* Name(Level level);
    // The moving frame differs from the still one.
    bool adapts() const;
};
