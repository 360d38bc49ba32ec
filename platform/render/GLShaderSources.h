#pragma once

// GLSL sources of the OpenGL backend, written for both "#version 330 core" and
// "#version 300 es" (GLShaderProgram puts the header in front).
class GLShaderSources {
public:
    static const char* LitVertex();
    // Standard, Transparent and Unlit materials: per-pixel lighting, soft
    // shadows from the first light, hemisphere ambient with a studio-like
    // environment for reflections, tone mapping and sRGB output. `fast`: the
    // program of the frames drawn while the view moves.
    static const char* LitFragment(bool fast = false);
    static const char* DepthVertex();
    static const char* DepthFragment();
    // Screen-space ambient occlusion from a depth texture, and its blur.
    static const char* FullscreenVertex();
    static const char* AmbientOcclusionFragment();
    static const char* BlurFragment();
    // From the lowest-surface depth of the floor plan: how much an overhang close
    // above darkens the floor at each spot.
    static const char* GroundContactFragment();
    // Widgets: textured, coloured quads in pixels.
    static const char* OverlayVertex();
    static const char* OverlayFragment();
};
