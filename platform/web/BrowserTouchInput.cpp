/*
 * Collects the browser's touch events in a list of fingers and turns that list into one set of
 * touches per frame. OnTouch passes each changed finger to Began, Moved or Ended, which update the
 * list and, for the primary finger, the mouse state at once. FeedFrame later derives a phase for
 * each finger from its flags and movement, and removes a finger only after its last phase was
 * handed to Input.
 */
#include "platform/web/BrowserTouchInput.h"

#include "platform/input/Input.h"
#include "platform/input/Screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {
// Canvas pixels from the bottom-left corner.
Vector2 CanvasPosition(const char* target, const EmscriptenTouchPoint& p) {
    // Touch points come in CSS pixels from the top-left. On an 800x600 CSS canvas with 1600x1200
    // canvas pixels both scales are 2, so (100, 50) becomes (200, 1200 - 100) = (200, 1100). An
    // element without a size falls back to scale 1.
    double cssWidth = 0, cssHeight = 0;
    int width = 0, height = 0;
    emscripten_get_element_css_size(target, &cssWidth, &cssHeight);
    emscripten_get_canvas_element_size(target, &width, &height);
    double sx = cssWidth > 0 ? width / cssWidth : 1;
    double sy = cssHeight > 0 ? height / cssHeight : 1;
    return Vector2(static_cast<float>(p.targetX * sx), static_cast<float>(height - p.targetY * sy));
}

// Holds the pointer and not a copy, so the string given to Install must outlive the listeners.
const char* g_target = "#canvas";

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& p = e->touches[i];
        // The event also lists fingers that did not change; without this test, lifting one finger
        // would end the others too.
        if (!p.isChanged) continue;
        int id = static_cast<int>(p.identifier);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                BrowserTouchInput::Began(id, CanvasPosition(g_target, p));
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                BrowserTouchInput::Moved(id, CanvasPosition(g_target, p));
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                BrowserTouchInput::Ended(id, false);
                break;
            default:
                BrowserTouchInput::Ended(id, true);
                break;
        }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events in the page
}
}  // namespace

void BrowserTouchInput::Install(const char* canvasSelector) {
    g_target = canvasSelector;
    // A coarse main pointer (a finger) decides the interface's touch layout and words.
    Screen::SetTouchScreen(EM_ASM_INT({ return window.matchMedia("(pointer: coarse)").matches ? 1 : 0; }) != 0);
    // The window's own handling turns touches into mouse presses without positions.
    // clang-format off
    EM_ASM({
        if (typeof GLFW === "undefined") return;
        var canvas = Module["canvas"];
        canvas.removeEventListener("touchstart", GLFW.onMouseButtonDown, true);
        canvas.removeEventListener("touchmove", GLFW.onMousemove, true);
        canvas.removeEventListener("touchend", GLFW.onMouseButtonUp, true);
        canvas.removeEventListener("touchcancel", GLFW.onMouseButtonUp, true);
    });
    // clang-format on
    emscripten_set_touchstart_callback(canvasSelector, nullptr, EM_TRUE, &OnTouch);
    emscripten_set_touchmove_callback(canvasSelector, nullptr, EM_TRUE, &OnTouch);
    emscripten_set_touchend_callback(canvasSelector, nullptr, EM_TRUE, &OnTouch);
    emscripten_set_touchcancel_callback(canvasSelector, nullptr, EM_TRUE, &OnTouch);
}
#else
void BrowserTouchInput::Install(const char*) {
}
#endif

// The pointer refers into the vector and is valid only until the next push_back or erase.
BrowserTouchInput::Finger* BrowserTouchInput::Find(int fingerId) {
    for (Finger& f : _fingers)
        if (f.id == fingerId) return &f;
    return nullptr;
}

void BrowserTouchInput::Began(int fingerId, Vector2 position) {
    if (Find(fingerId)) return;
    _fingers.push_back({fingerId, position, position, position, true, false, false});
    // Further fingers leave the pointer alone. When the primary finger lifts, those still down do
    // not take over; the next new finger does. The position is set before the press so that the
    // press lands under the finger.
    if (_primary < 0) {
        _primary = fingerId;
        Input::SetMousePosition(position);
        Input::SetMouseButton(0, true);
    }
}

void BrowserTouchInput::Moved(int fingerId, Vector2 position) {
    Finger* f = Find(fingerId);
    // After its end a finger keeps its last position, which FeedFrame may still have to report.
    if (!f || f->ended) return;
    f->position = position;
    if (fingerId == _primary) Input::SetMousePosition(position);
}

void BrowserTouchInput::Ended(int fingerId, bool canceled) {
    Finger* f = Find(fingerId);
    if (!f) return;
    // Only marks the finger, since FeedFrame may not have shown its start or last move yet. The
    // mouse button does not wait and is released here.
    f->ended = true;
    f->canceled = canceled;
    if (fingerId == _primary) {
        Input::SetMouseButton(0, false);
        _primary = -1;
    }
}

void BrowserTouchInput::FeedFrame() {
    // Like the mouse: a touch begins where it went down, moves in a later frame, and ends
    // only after a frame has shown where it went, so a swipe between two frames still drags.
    std::vector<Touch> touches;
    for (size_t i = 0; i < _fingers.size();) {
        Finger& f = _fingers[i];
        Touch t;
        t.fingerId = f.id;
        // A finger that goes down at (10, 10), slides to (50, 10) and lifts before the next frame
        // gives Began at (10, 10), then Moved with delta (40, 0), then Ended with delta 0. A
        // canceled finger skips the Moved step.
        t.position = f.began ? f.start : f.position;
        t.deltaPosition = t.position - f.fed;
        const bool moved = t.deltaPosition.x != 0 || t.deltaPosition.y != 0;
        if (f.began)
            t.phase = TouchPhase::Began;
        else if (f.ended && (f.canceled || !moved))
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else
            t.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
        touches.push_back(t);
        f.began = false;
        // The next delta counts from the position handed out here, so several moves between two
        // frames add up to one.
        f.fed = t.position;
        // Erasing shifts the next finger into slot i, so i advances only when nothing was removed.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            _fingers.erase(_fingers.begin() + static_cast<long>(i));
        else
            ++i;
    }
    Input::SetTouches(std::move(touches));
}

void BrowserTouchInput::Reset() {
    _fingers.clear();
    _primary = -1;
}
