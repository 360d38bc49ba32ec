#pragma once
#include <memory>
#include <string>

struct GLFWwindow;

// The desktop window: an OpenGL 3.3 core context, and the glue that feeds
// Input (mouse buttons 0 left, 1 right, 2 middle; positions in framebuffer
// pixels from the bottom-left corner; wheel; keys; typed text) and Screen
// (framebuffer size, dots per inch from the monitor's physical size).
class GlfwWindow {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        std::string title = "Skarvo";
        bool vsync = true;
    };

    // Null with the reason when there is no display or no suitable context.
    static std::unique_ptr<GlfwWindow> Create(const Options& options, std::string& error);
    // Whether a display server is reachable at all (checked without opening a window).
    static bool DisplayAvailable();
    ~GlfwWindow();
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    bool ShouldClose() const;
    void RequestClose();
    // Delivers pending events to Input and refreshes Screen.
    void PollEvents();
    // Like PollEvents, but sleeps until an event arrives or `seconds` pass
    // (0: does not sleep), so an idle window costs no CPU.
    void WaitEvents(double seconds);
    // Whether the window system asked for a redraw (exposed, resized, focus) since the last call.
    bool TakeRedrawRequest();
    void SwapBuffers();
    void MakeCurrent();

    // The window system's window (for WindowContextLoan).
    GLFWwindow* handle() const { return _window; }

    int framebufferWidth() const { return _fbWidth; }
    int framebufferHeight() const { return _fbHeight; }
    float dpi() const { return _dpi; }

private:
    GlfwWindow() = default;
    void RefreshSize();
    static float MonitorDpi(GLFWwindow* window);
    static GlfwWindow* From(GLFWwindow* w);
    static void OnCursor(GLFWwindow* w, double x, double y);
    static void OnButton(GLFWwindow* w, int button, int action, int mods);
    static void OnScroll(GLFWwindow* w, double dx, double dy);
    static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void OnChar(GLFWwindow* w, unsigned int codepoint);
    static void OnRefresh(GLFWwindow* w);
    static void OnFocus(GLFWwindow* w, int focused);

    GLFWwindow* _window = nullptr;
    int _fbWidth = 0, _fbHeight = 0;
    int _winWidth = 0, _winHeight = 0;
    int _lastFbWidth = 0, _lastFbHeight = 0;
    float _dpi = 0;
    bool _redraw = true;
    bool _cursorKnown = false;
};
