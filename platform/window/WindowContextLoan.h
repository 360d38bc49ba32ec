#pragma once
#include <memory>
#include <string>

class GlfwWindow;

// The window's OpenGL context lent to another thread for a while: the window
// is drawn meanwhile through a second context that shares its objects, and
// the other thread makes the window's own context current there, without the
// window, to draw off-screen with it. What that thread compiles stays with the
// window's context (a software rasteriser compiles shaders per context, when
// first drawn). Only with GLX; elsewhere Begin says no.
class WindowContextLoan {
public:
    // Main thread: makes the stand-in context current on the window. Null with the reason when none can be made.
    static std::unique_ptr<WindowContextLoan> Begin(GlfwWindow& window, std::string& error);
    // Main thread: the window's own context current on the window again, the stand-in destroyed.
    // The borrowing thread must have returned the context first.
    ~WindowContextLoan();
    WindowContextLoan(const WindowContextLoan&) = delete;
    WindowContextLoan& operator=(const WindowContextLoan&) = delete;

    // The borrowing thread: the window's own context current on it, and back.
    bool Take();
    void Return();

private:
    WindowContextLoan() = default;
    // Unused where there is no GLX.
    [[maybe_unused]] GlfwWindow* _window = nullptr;
    [[maybe_unused]] void* _display = nullptr;
    [[maybe_unused]] void* _own = nullptr;
    [[maybe_unused]] void* _standIn = nullptr;
};
