/*
 * Asks WebGL for the GPU's name through a JavaScript function that returns a malloc'd UTF-8 copy,
 * which the C++ side copies and frees; other builds answer with an empty string.
 */
#include "platform/web/BrowserGpu.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(char*, skarvo_unmasked_renderer, (), {
    var name = "";
    try {
        var gl = GL.currentContext && GL.currentContext.GLctx;
        // A missing context or extension leaves `name` empty, which is returned as a null pointer.
        var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        if (info) name = gl.getParameter(info.UNMASKED_RENDERER_WEBGL);
    } catch (e) {
        name = "";
    }
    if (typeof name !== "string" || name === "") return 0;
    var size = lengthBytesUTF8(name) + 1;
    var out = _malloc(size);
    stringToUTF8(name, out, size);
    return out;
});
// clang-format on

std::string BrowserGpu::UnmaskedRenderer() {
    char* name = skarvo_unmasked_renderer();
    if (!name) return "";
    std::string out(name);
    std::free(name);
    return out;
}
#else
std::string BrowserGpu::UnmaskedRenderer() {
    return "";
}
#endif
