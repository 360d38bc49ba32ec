/*
 * Lets a second thread use the window's own GLX context while the window goes on being drawn.
 * Begin creates a context that shares objects with the window's and makes it current in the
 * calling thread, which frees the window's own for the borrower. The borrower calls Take, draws
 * and calls Return, and only then may the loan be destroyed. Where GLX is not built in, Begin
 * fails with a reason and Take returns false.
 */
#include "platform/window/WindowContextLoan.h"

#include "platform/window/GlfwWindow.h"

#if __has_include(<GLFW/glfw3.h>) && __has_include(<GL/glx.h>) && !defined(__EMSCRIPTEN__) && defined(SKARVO_HAS_GLX)
#define GLFW_INCLUDE_NONE
#include <GL/glx.h>
#include <GLFW/glfw3.h>

// GLFW's native access (glfw3native.h needs the XRandR headers for X11).
extern "C" {
Display* glfwGetX11Display(void);
GLXContext glfwGetGLXContext(GLFWwindow* window);
GLXWindow glfwGetGLXWindow(GLFWwindow* window);
}

namespace {
using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
}  // namespace

std::unique_ptr<WindowContextLoan> WindowContextLoan::Begin(GlfwWindow& window, std::string& error) {
    Display* display = glfwGetX11Display();
    GLXContext own = display ? glfwGetGLXContext(window.handle()) : nullptr;
    GLXWindow drawable = own ? glfwGetGLXWindow(window.handle()) : 0;
    if (!own || !drawable) {
        error = "the window has no GLX context";
        return nullptr;
    }
    // Asking for the window's own configuration by its id keeps the second context compatible with
    // the drawable, which making it current requires.
    int id = 0;
    glXQueryContext(display, own, GLX_FBCONFIG_ID, &id);
    const int wanted[] = {GLX_FBCONFIG_ID, id, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    auto create = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                              3,
                              GLX_CONTEXT_MINOR_VERSION_ARB,
                              3,
                              GLX_CONTEXT_PROFILE_MASK_ARB,
                              GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                              GLX_CONTEXT_FLAGS_ARB,
                              GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                              None};
    GLXContext standIn = configs && count > 0 && create ? create(display, configs[0], own, True, attributes) : nullptr;
    // XFree releases only the array, so it can go before the result is checked and neither path
    // leaks it.
    if (configs) XFree(configs);
    if (!standIn) {
        error = "cannot make a second GLX context for the window";
        return nullptr;
    }
    // A context can be current in one thread at a time; this switch also takes the window's own
    // off this thread, so that Take can succeed on another.
    if (!glXMakeContextCurrent(display, drawable, drawable, standIn)) {
        glXDestroyContext(display, standIn);
        // A failed Begin leaves the window's own context current here, so the caller can go on
        // drawing without a loan.
        glfwMakeContextCurrent(window.handle());
        error = "cannot draw the window through a second GLX context";
        return nullptr;
    }
    std::unique_ptr<WindowContextLoan> loan(new WindowContextLoan());
    loan->_window = &window;
    loan->_display = display;
    loan->_own = own;
    loan->_standIn = standIn;
    return loan;
}

WindowContextLoan::~WindowContextLoan() {
    auto* display = static_cast<Display*>(_display);
    glXMakeContextCurrent(display, None, None, nullptr);
    // The window is still needed here, so it must outlive the loan.
    glfwMakeContextCurrent(_window->handle());
    glXDestroyContext(display, static_cast<GLXContext>(_standIn));
}

bool WindowContextLoan::Take() {
    // A 3.3 core context needs no drawable to be current.
    return glXMakeContextCurrent(static_cast<Display*>(_display), None, None, static_cast<GLXContext>(_own));
}

void WindowContextLoan::Return() {
    glXMakeContextCurrent(static_cast<Display*>(_display), None, None, nullptr);
}

#else

std::unique_ptr<WindowContextLoan> WindowContextLoan::Begin(GlfwWindow&, std::string& error) {
    error = "this build lends no window contexts";
    return nullptr;
}
WindowContextLoan::~WindowContextLoan() = default;
bool WindowContextLoan::Take() {
    return false;
}
void WindowContextLoan::Return() {
}

#endif
