#pragma once
#include <string>

// What the browser tells about the GPU behind the page's WebGL context.
class BrowserGpu {
public:
    // The unmasked renderer name of the current WebGL context, where the browser
    // offers it (WEBGL_debug_renderer_info); "" elsewhere. The plain renderer
    // string is a generic "WebKit WebGL" that hides a software rasteriser.
    static std::string UnmaskedRenderer();
};
