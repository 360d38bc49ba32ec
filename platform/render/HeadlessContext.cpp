/*
 * Creates an OpenGL 3.3 core context through EGL with no window, or reports why it cannot. Create
 * runs the EGL steps in order and hands back an object whose context is already current on the
 * calling thread. To render from another thread, call Release on the first and then MakeCurrent on
 * the second. Builds without EGL get stubs that fail.
 */
#include "platform/render/HeadlessContext.h"

#if __has_include(<EGL/egl.h>) && !defined(__EMSCRIPTEN__)
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace {
// Pads to four hex digits, so 12289 reads "0x3001", the form in which EGL headers list their error
// codes.
std::string Hex(EGLint code) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%04X", static_cast<unsigned>(code));
    return buf;
}
}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string& error) {
    // Plain eglGetDisplay needs a display server; the surfaceless platform does not.
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "no surfaceless EGL display (" + Hex(eglGetError()) + ")";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = "EGL initialisation failed (" + Hex(eglGetError()) + ")";
        return nullptr;
    }
    // The bound API is per-thread state that starts as OpenGL ES; without this call
    // eglCreateContext would not make a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL has no desktop OpenGL (" + Hex(eglGetError()) + ")";
        eglTerminate(display);
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config: the context only ever draws into framebuffer objects.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = "cannot create an OpenGL 3.3 core context (" + Hex(eglGetError()) + ")";
        eglTerminate(display);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<HeadlessContext> ctx(new HeadlessContext());
    ctx->_display = display;
    ctx->_context = context;
    if (!ctx->MakeCurrent()) {
        // The text is built before ctx is destroyed, because the destructor's own EGL calls would
        // replace the error code.
        error = "cannot make the headless context current (" + Hex(eglGetError()) + ")";
        return nullptr;
    }
    return ctx;
}

HeadlessContext::~HeadlessContext() {
    if (!_display) return;
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_context) eglDestroyContext(_display, _context);
    // The display stays initialised: EGL displays are shared per process, and
    // terminating one would pull it from under any other context.
}

bool HeadlessContext::MakeCurrent() {
    return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE;
}

// Affects the calling thread only; the context and its GL objects stay alive.
void HeadlessContext::Release() {
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

#else

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string& error) {
    error = "this build has no EGL";
    return nullptr;
}
HeadlessContext::~HeadlessContext() = default;
bool HeadlessContext::MakeCurrent() { return false; }
void HeadlessContext::Release() {
}

#endif
