#pragma once
#include <string>
#include <vector>

#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"
#include "platform/math/Vector2.h"

// Input state of the current frame. App shells and tests feed events with the
// Set/Add calls; World::Tick takes a snapshot at the start of every frame, so
// a press and a release fed before the same frame are both seen in it.
class Input {
public:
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
    static void SetMousePosition(Vector2 p) { _nextMouse = p; }
    static void SetMouseButton(int button, bool down);
    static void AddScroll(float delta) { _nextScroll += delta; }
    static void SetKey(KeyCode key, bool down);
    // The touches of the next frame, phases included.
    static void SetTouches(std::vector<Touch> touches) { _nextTouches = std::move(touches); }
    static void AddText(const std::string& text) { _nextText += text; }

    static void BeginFrame();
    static void Reset();

private:
    static constexpr int kButtons = 3;
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    struct Edge {
        bool held, down, up;              // this frame
        bool nextHeld, nextDown, nextUp;  // being fed for the next frame
    };
    static void Snapshot(Edge& e);

    static inline Edge _buttons[kButtons] = {};
    static inline Edge _keys[kKeys] = {};
    static inline Vector2 _mouse, _nextMouse;
    static inline float _scroll = 0, _nextScroll = 0;
    static inline std::vector<Touch> _touches, _nextTouches;
    static inline std::string _text, _nextText;
};
