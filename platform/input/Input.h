#pragma once
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/input/KeyEvent.h"
#include "platform/input/Touch.h"
#include "platform/math/Vector2.h"

// Input state of the current frame. App shells and tests feed events with the
// Set/Add calls; World::Tick takes a snapshot at the start of every frame.
//
// Mouse moves and buttons are queued in order with their positions, and a
// frame takes them only as far as every consumer can still tell what
// happened: a press is seen where it happened (moves after it wait for the
// next frame), a release after movement waits for a frame that showed the
// pointer held where it went, and moves after a release wait too. So a whole
// drag that arrives during one slow frame is handed out over the next few as
// a press, a drag and a drop where the release happened. A tap (press and
// release without movement) stays within one frame.
//
// The primary pointer is the first touch while there is one, else the mouse
// with button 0: every consumer (click routing, dragging, widgets) reads it
// here. Key presses are also queued as events with their modifiers, so a
// quick Ctrl+Z that begins and ends between two frames is still seen.
class Input {
public:
    // ---- primary pointer ----
    static Vector2 pointerPosition() { return _pointer.position; }
    // Where the current (or last) press began: the position at the press
    // itself, even when the pointer moved on before the frame came.
    static Vector2 pointerPressPosition() { return _pointer.pressPosition; }
    static bool GetPointer() { return _pointer.held; }
    static bool GetPointerDown() { return _pointer.down; }
    static bool GetPointerUp() { return _pointer.up; }
    static bool pointerIsTouch() { return _pointer.touch; }
    static bool pointerCanceled() { return _pointer.canceled; }

    // Key presses and releases of this frame, in arrival order.
    static const std::vector<KeyEvent>& keyEvents() { return _keyEvents; }
    // The modifiers held now (of the fed keys).
    static uint32_t modifiers();

    // Anything was fed for this frame (pointer moved, button, wheel, key, touch, text).
    static bool hadInput() { return _hadInput; }
    // Input fed already for the next frame, or mouse events waiting for a later one.
    static bool hasPendingInput() { return _nextHadInput || !_mouseQueue.empty(); }

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition() { return _mouse; }
    static float mouseScrollDelta() { return _scroll; }

    static int touchCount() { return static_cast<int>(_touches.size()); }
    static const Touch& GetTouch(int i) { return _touches[i]; }
    static const std::vector<Touch>& touches() { return _touches; }

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static const std::string& inputString() { return _text; }

    // ---- feeding ----
    static void SetMousePosition(Vector2 p);
    static void SetMouseButton(int button, bool down);
    static void AddScroll(float delta);
    // A key event; its modifiers are the modifier keys fed so far.
    static void SetKey(KeyCode key, bool down);
    // A key event with the modifiers the window system reported for it.
    static void SetKey(KeyCode key, bool down, uint32_t modifiers);
    // The touches of the next frame, phases included.
    static void SetTouches(std::vector<Touch> touches);
    static void AddText(const std::string& text);

    static void BeginFrame();
    static void Reset();

private:
    static constexpr int kButtons = 3;
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    struct Edge {
        bool held, down, up;              // this frame
        bool nextHeld, nextDown, nextUp;  // being fed for the next frame
    };
    struct Pointer {
        Vector2 position, pressPosition;
        bool held, down, up, touch, canceled;
    };
    static void Snapshot(Edge& e);
    static void SnapshotPointer();
    static bool HeldNext(KeyCode key);
    struct MouseEvent {
        int button;  // -1: a move to `position`
        bool down;
        Vector2 position;
    };
    static void TakeMouseEvents();
    static bool FitsThisFrame(const MouseEvent& e, Vector2 frameStart);
    static void Apply(const MouseEvent& e);
    static constexpr float kTapSlop = 2.0f;

    static inline Edge _buttons[kButtons] = {};
    static inline Edge _keys[kKeys] = {};
    static inline Vector2 _mouse;
    static inline float _scroll = 0, _nextScroll = 0;
    static inline std::vector<Touch> _touches, _nextTouches;
    static inline std::string _text, _nextText;
    static inline std::vector<KeyEvent> _keyEvents, _nextKeyEvents;
    static inline Pointer _pointer{};
    // Mouse events not yet taken by a frame, and the mouse as they leave it.
    static inline std::vector<MouseEvent> _mouseQueue;
    static inline Vector2 _fedMouse;
    static inline bool _fedButtons[kButtons] = {};
    static inline Vector2 _pressAt[kButtons] = {}, _releaseAt[kButtons] = {};
    static inline bool _hadInput = false, _nextHadInput = false;
};
