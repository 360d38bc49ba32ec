#pragma once

// Counters of the last frame, for tests, benchmarks and the debug overlay.
struct RenderStats {
    int cameras = 0;
    int renderersConsidered = 0;
    int renderersCulled = 0;
    int drawCalls = 0;
    int triangles = 0;
    int shadowCasters = 0;
    int overlayQuads = 0;
    void Clear() { *this = RenderStats(); }
};
