/*
 * Opens a GLFW window with an OpenGL context and feeds its events to Input and its size to Screen.
 * Create starts GLFW, makes the window and registers static callbacks, which find their object
 * through the window's user pointer. PollEvents or WaitEvents then runs those callbacks and
 * refreshes the size, which OnCursor needs to scale positions. In the web build the canvas takes
 * its size from the page, and wheel and touch have their own handlers. Without the GLFW header,
 * Create fails with a message and the other methods are stubs.
 */
#include "platform/window/GlfwWindow.h"

#if __has_include(<GLFW/glfw3.h>)
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>

#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/input/KeyEvent.h"
#include "platform/math/Vector2.h"
#include "platform/system/Clipboard.h"
#include "platform/window/Screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>

#include "platform/web/BrowserPixelRatio.h"
#include "platform/web/BrowserTouchInput.h"
#endif

namespace {

// GLFW hands its description to the error callback, while the failing call returns only false or
// null. Create reads the text from here.
std::string g_lastError;
#ifdef __EMSCRIPTEN__
constexpr const char* kCanvas = "#canvas";

// The canvas's size on the page in device pixels (0 before it is laid out).
void CanvasPixelSize(int& width, int& height) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    double ratio = BrowserPixelRatio::Get();
    // Adding 0.5 rounds to the nearest pixel: 333.3 CSS pixels at ratio 1.5 are 499.95, which
    // gives 500 and not 499.
    width = static_cast<int>(cssWidth * ratio + 0.5);
    height = static_cast<int>(cssHeight * ratio + 0.5);
}

// The page's wheel, in the desktop's direction and steps: positive is the wheel
// turned away from the user (zoom in, scroll a list up), about 1 per notch.
// The window layer's own callback hands on the browser's deltaY, which points
// the other way and counts pixels.
EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    // A deltaY of 120 in pixel mode becomes 1.2 steps and is passed on as -1.2; 3 in line mode
    // becomes -1. Page mode is passed on unscaled.
    double steps = e->deltaY;
    if (e->deltaMode == DOM_DELTA_PIXEL) steps /= 100;
    if (e->deltaMode == DOM_DELTA_LINE) steps /= 3;
    if (steps != 0) Input::AddScroll(static_cast<float>(-steps));
    return EM_TRUE;  // the page itself does not scroll
}
#endif

void OnGlfwError(int code, const char* description) {
    g_lastError = description ? description : "unknown error";
}

// Letters and digits use their character codes, so GLFW_KEY_C gives 'a' + 2 = 'c'. The function
// key range relies on F1 to F12 being consecutive in KeyCode as they are in GLFW. Keys without a
// match give None, which OnKey drops.
KeyCode KeyFromGlfw(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<KeyCode>('a' + (key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<KeyCode>('0' + (key - GLFW_KEY_0));
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - GLFW_KEY_F1));
    switch (key) {
        case GLFW_KEY_BACKSPACE:
            return KeyCode::Backspace;
        case GLFW_KEY_TAB:
            return KeyCode::Tab;
        case GLFW_KEY_ENTER:
            return KeyCode::Return;
        case GLFW_KEY_KP_ENTER:
            return KeyCode::Return;
        case GLFW_KEY_ESCAPE:
            return KeyCode::Escape;
        case GLFW_KEY_SPACE:
            return KeyCode::Space;
        case GLFW_KEY_DELETE:
            return KeyCode::Delete;
        case GLFW_KEY_UP:
            return KeyCode::UpArrow;
        case GLFW_KEY_DOWN:
            return KeyCode::DownArrow;
        case GLFW_KEY_RIGHT:
            return KeyCode::RightArrow;
        case GLFW_KEY_LEFT:
            return KeyCode::LeftArrow;
        case GLFW_KEY_INSERT:
            return KeyCode::Insert;
        case GLFW_KEY_HOME:
            return KeyCode::Home;
        case GLFW_KEY_END:
            return KeyCode::End;
        case GLFW_KEY_PAGE_UP:
            return KeyCode::PageUp;
        case GLFW_KEY_PAGE_DOWN:
            return KeyCode::PageDown;
        case GLFW_KEY_LEFT_SHIFT:
            return KeyCode::LeftShift;
        case GLFW_KEY_RIGHT_SHIFT:
            return KeyCode::RightShift;
        case GLFW_KEY_LEFT_CONTROL:
            return KeyCode::LeftControl;
        case GLFW_KEY_RIGHT_CONTROL:
            return KeyCode::RightControl;
        case GLFW_KEY_LEFT_ALT:
            return KeyCode::LeftAlt;
        case GLFW_KEY_RIGHT_ALT:
            return KeyCode::RightAlt;
        case GLFW_KEY_LEFT_SUPER:
            return KeyCode::LeftCommand;
        case GLFW_KEY_RIGHT_SUPER:
            return KeyCode::RightCommand;
        default:
            return KeyCode::None;
    }
}

uint32_t ModifiersFromGlfw(int mods) {
    uint32_t m = 0;
    if (mods & GLFW_MOD_SHIFT) m |= kModShift;
    if (mods & GLFW_MOD_CONTROL) m |= kModControl;
    if (mods & GLFW_MOD_ALT) m |= kModAlt;
    if (mods & GLFW_MOD_SUPER) m |= kModCommand;
    return m;
}

// The results are the button numbers Input takes; -1 marks a button that OnButton ignores.
int ButtonFromGlfw(int button) {
    switch (button) {
        case GLFW_MOUSE_BUTTON_LEFT:
            return 0;
        case GLFW_MOUSE_BUTTON_RIGHT:
            return 1;
        case GLFW_MOUSE_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Encodes one code point in one to four bytes, the first carrying the top bits and each later one
// six more. The euro sign 0x20AC takes three: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C, so E2 82 AC.
// Values from 0x110000 up give an empty string.
std::string Utf8(unsigned int cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

}  // namespace

bool GlfwWindow::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
#if defined(__APPLE__) || defined(_WIN32)
    return true;
#else
    // A variable that is set but empty counts as missing. Nothing is opened here, so Create can
    // still fail after a true result.
    return (x11 && *x11) || (wayland && *wayland);
#endif
}

std::unique_ptr<GlfwWindow> GlfwWindow::Create(const Options& options, std::string& error) {
    // GLFW allows this before glfwInit, and a failing glfwInit needs it to leave its reason in
    // g_lastError.
    glfwSetErrorCallback(&OnGlfwError);
    if (!glfwInit()) {
        error = "cannot start the window system: " + g_lastError;
        return nullptr;
    }
    // Hints belong between glfwInit, which resets them, and glfwCreateWindow, which reads them.
    // macOS grants a 3.3 core context only with the forward-compatible flag.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // The renderer draws into its own multisampled buffers and copies the result here.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
#ifdef GLFW_SCALE_TO_MONITOR
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
#endif
#ifdef __EMSCRIPTEN__
    glfwWindowHint(GLFW_ALPHA_BITS, 0);  // an opaque canvas over the page
#endif
    int width = options.width, height = options.height;
#ifdef __EMSCRIPTEN__
    // At its size on the page from the start: each resize remakes the drawing buffer.
    if (int w = 0, h = 0; CanvasPixelSize(w, h), w > 0 && h > 0) {
        width = w;
        height = h;
    }
#endif
    GLFWwindow* window = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
    if (!window) {
        error = "cannot open a window: " + g_lastError;
        // No GlfwWindow exists yet whose destructor would undo glfwInit.
        glfwTerminate();
        return nullptr;
    }
    std::unique_ptr<GlfwWindow> self(new GlfwWindow());
    self->_window = window;
    // The object lives on the heap, so this address stays valid when the returned unique_ptr is
    // moved. It is set before the callbacks are registered because From reads it.
    glfwSetWindowUserPointer(window, self.get());
    glfwMakeContextCurrent(window);
    // Acts on the current context, so it has to follow glfwMakeContextCurrent.
    glfwSwapInterval(options.vsync ? 1 : 0);
    glfwSetCursorPosCallback(window, &OnCursor);
    glfwSetMouseButtonCallback(window, &OnButton);
#ifdef __EMSCRIPTEN__
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, &OnWheel);
#else
    glfwSetScrollCallback(window, &OnScroll);
#endif
    glfwSetKeyCallback(window, &OnKey);
    glfwSetCharCallback(window, &OnChar);
    glfwSetWindowRefreshCallback(window, &OnRefresh);
    glfwSetWindowFocusCallback(window, &OnFocus);
#ifndef __EMSCRIPTEN__
    // Both functions capture the raw window handle, which is why the destructor clears them before
    // it destroys the window.
    Clipboard::SetWriter([window](const std::string& text) { glfwSetClipboardString(window, text.c_str()); });
    Clipboard::SetReader([window] {
        const char* text = glfwGetClipboardString(window);
        return std::string(text ? text : "");
    });
#endif
    // Comes before RefreshSize, which passes _dpi on to Screen.
    self->_dpi = MonitorDpi(window);
#ifdef __EMSCRIPTEN__
    // Must follow GLFW's own setup, since Install removes the touch listeners GLFW has added.
    BrowserTouchInput::Install(kCanvas);
#endif
    self->RefreshSize();
    return self;
}

GlfwWindow::~GlfwWindow() {
    Clipboard::SetWriter(nullptr);
    Clipboard::SetReader(nullptr);
    if (_window) glfwDestroyWindow(_window);
    // Shuts GLFW down for the whole process, including any other window, so only one GlfwWindow
    // should exist at a time.
    glfwTerminate();
}

GlfwWindow* GlfwWindow::From(GLFWwindow* w) {
    return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w));
}

bool GlfwWindow::ShouldClose() const {
    return glfwWindowShouldClose(_window);
}

void GlfwWindow::RequestClose() {
    glfwSetWindowShouldClose(_window, GLFW_TRUE);
}

void GlfwWindow::MakeCurrent() {
    glfwMakeContextCurrent(_window);
}

void GlfwWindow::SwapBuffers() {
    glfwSwapBuffers(_window);
}

// Call this once per frame: in the web build each call also advances the touch phases by one step.
// The size is refreshed last, so cursor events in this call are still scaled with the previous
// size.
void GlfwWindow::PollEvents() {
    glfwPollEvents();
#ifdef __EMSCRIPTEN__
    BrowserTouchInput::FeedFrame();
#endif
    RefreshSize();
}

// Sleeps until an event arrives or the time is up; zero or a negative time only polls.
void GlfwWindow::WaitEvents(double seconds) {
    if (seconds > 0)
        glfwWaitEventsTimeout(seconds);
    else
        glfwPollEvents();
    RefreshSize();
}

// Reading clears the request, so just one caller per frame should ask.
bool GlfwWindow::TakeRedrawRequest() {
    bool r = _redraw;
    _redraw = false;
    return r;
}

void GlfwWindow::OnRefresh(GLFWwindow* w) {
    if (GlfwWindow* self = From(w)) self->_redraw = true;
}

void GlfwWindow::OnFocus(GLFWwindow* w, int focused) {
    // Both gaining and losing the focus ask for a redraw.
    if (GlfwWindow* self = From(w)) self->_redraw = true;
    // Keys held while the focus left are released, so no modifier sticks.
    if (!focused)
        for (KeyCode k : {KeyCode::LeftShift, KeyCode::RightShift, KeyCode::LeftControl, KeyCode::RightControl,
                          KeyCode::LeftAlt, KeyCode::RightAlt, KeyCode::LeftCommand, KeyCode::RightCommand})
            if (Input::GetKey(k)) Input::SetKey(k, false, 0);
}

// Returns pixels per inch, or 0 when the primary monitor or its size is unknown. The primary
// monitor is used even if the window is on another one.
float GlfwWindow::MonitorDpi(GLFWwindow* window) {
#ifdef __EMSCRIPTEN__
    // CSS counts 96 pixels to the inch, so a ratio of 2 gives 192.
    return static_cast<float>(96 * BrowserPixelRatio::Get());
#endif
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return 0;
    int widthMm = 0, heightMm = 0;
    glfwGetMonitorPhysicalSize(monitor, &widthMm, &heightMm);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (!mode || widthMm <= 0) return 0;  // the monitor does not report its size
    // Video modes count screen units; the framebuffer may have more pixels per unit.
    int fbW = 0, fbH = 0, winW = 0, winH = 0;
    glfwGetFramebufferSize(window, &fbW, &fbH);
    glfwGetWindowSize(window, &winW, &winH);
    float pixelsPerUnit = winW > 0 ? static_cast<float>(fbW) / winW : 1.0f;
    // For a mode 1920 units wide, 2 pixels per unit and a width of 508 mm: 3840 pixels / 20 inches
    // = 192.
    return mode->width * pixelsPerUnit / (widthMm / 25.4f);
}

void GlfwWindow::RefreshSize() {
#ifdef __EMSCRIPTEN__
    // The canvas follows its size on the page, in device pixels; pointer
    // positions already arrive in canvas pixels.
    int width = 0, height = 0;
    CanvasPixelSize(width, height);
    double ratio = BrowserPixelRatio::Get();
    int current = 0, currentHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &current, &currentHeight);
    // Setting a canvas size clears the canvas even if the value is the same, so it is done only on
    // a real change. A canvas not laid out yet reports 0 and keeps its current size.
    if (width > 0 && height > 0 && (width != current || height != currentHeight))
        emscripten_set_canvas_element_size(kCanvas, width, height);
    emscripten_get_canvas_element_size(kCanvas, &_fbWidth, &_fbHeight);
    // Equal window and framebuffer sizes make the scale in OnCursor 1, as positions are already in
    // canvas pixels.
    _winWidth = _fbWidth;
    _winHeight = _fbHeight;
    _dpi = static_cast<float>(96 * ratio);
    if (_fbWidth > 0 && _fbHeight > 0) Screen::Set(_fbWidth, _fbHeight, _dpi);
    return;
#endif
    glfwGetFramebufferSize(_window, &_fbWidth, &_fbHeight);
    glfwGetWindowSize(_window, &_winWidth, &_winHeight);
    // The sizes from the previous call show a resize, which needs a redraw even if no refresh
    // callback came.
    if (_fbWidth != _lastFbWidth || _fbHeight != _lastFbHeight) _redraw = true;
    _lastFbWidth = _fbWidth;
    _lastFbHeight = _fbHeight;
    // A minimised window can report 0 x 0; Screen then keeps its last usable size.
    if (_fbWidth > 0 && _fbHeight > 0) Screen::Set(_fbWidth, _fbHeight, _dpi);
}

void GlfwWindow::OnCursor(GLFWwindow* w, double x, double y) {
    GlfwWindow* self = From(w);
    // Also guards the divisions below against a window size of zero.
    if (!self || self->_winWidth <= 0 || self->_winHeight <= 0) return;
    // With an 800x600 window and a 1600x1200 framebuffer both scales are 2, so the cursor at (100,
    // 50) becomes (200, 1200 - 100) = (200, 1100).
    double sx = static_cast<double>(self->_fbWidth) / self->_winWidth;
    double sy = static_cast<double>(self->_fbHeight) / self->_winHeight;
    self->_cursorKnown = true;
    // Window coordinates run from the top; the engine's from the bottom.
    Input::SetMousePosition(Vector2(static_cast<float>(x * sx), static_cast<float>(self->_fbHeight - y * sy)));
}

void GlfwWindow::OnButton(GLFWwindow* w, int button, int action, int mods) {
    int b = ButtonFromGlfw(button);
    if (b < 0) return;
    // On the desktop the cursor callbacks have brought the position up to this
    // event; asking the window system now would give where the pointer is by
    // the time the events are read, far along a drag when frames are slow.
    // The page reports no move before a button (a browser sends a release
    // ahead of the moves it holds back for the next frame), but the cursor
    // position it gives is the button event's own.
    GlfwWindow* self = From(w);
#ifdef __EMSCRIPTEN__
    const bool ask = self != nullptr;
#else
    // Asks only until the first cursor callback, for a click that comes before any movement.
    const bool ask = self && !self->_cursorKnown;
#endif
    if (ask) {
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        // Going through OnCursor applies the same scaling and flip. It happens before
        // SetMouseButton, so the press is seen at the right place.
        OnCursor(w, x, y);
    }
    Input::SetMouseButton(b, action == GLFW_PRESS);
}

// Only the vertical offset is used; dx is dropped.
void GlfwWindow::OnScroll(GLFWwindow* w, double dx, double dy) {
    Input::AddScroll(static_cast<float>(dy));
}

void GlfwWindow::OnKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
    // A held key counts as one press. Repeated characters for text still arrive through OnChar.
    if (action == GLFW_REPEAT) return;
    KeyCode code = KeyFromGlfw(key);
    if (code != KeyCode::None) Input::SetKey(code, action == GLFW_PRESS, ModifiersFromGlfw(mods));
}

void GlfwWindow::OnChar(GLFWwindow* w, unsigned int codepoint) {
    // GLFW reports characters after applying the keyboard layout, so typed text comes from here
    // and not from the key codes in OnKey.
    Input::AddText(Utf8(codepoint));
}

#else

bool GlfwWindow::DisplayAvailable() {
    return false;
}
std::unique_ptr<GlfwWindow> GlfwWindow::Create(const Options&, std::string& error) {
    error = "this build has no window support";
    return nullptr;
}
GlfwWindow::~GlfwWindow() = default;
bool GlfwWindow::ShouldClose() const {
    // A loop that runs until the window should close ends at once in a build without windows.
    return true;
}
void GlfwWindow::RequestClose() {
}
void GlfwWindow::PollEvents() {
}
void GlfwWindow::WaitEvents(double) {
}
bool GlfwWindow::TakeRedrawRequest() {
    return false;
}
void GlfwWindow::SwapBuffers() {
}
void GlfwWindow::MakeCurrent() {
}

#endif
