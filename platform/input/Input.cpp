#include "platform/input/Input.h"

namespace {
bool InRange(int i, int n) { return i >= 0 && i < n; }
}  // namespace

bool Input::GetMouseButton(int b) { return InRange(b, kButtons) && _buttons[b].held; }
bool Input::GetMouseButtonDown(int b) { return InRange(b, kButtons) && _buttons[b].down; }
bool Input::GetMouseButtonUp(int b) { return InRange(b, kButtons) && _buttons[b].up; }

bool Input::GetKey(KeyCode k) { int i = static_cast<int>(k); return InRange(i, kKeys) && _keys[i].held; }
bool Input::GetKeyDown(KeyCode k) { int i = static_cast<int>(k); return InRange(i, kKeys) && _keys[i].down; }
bool Input::GetKeyUp(KeyCode k) { int i = static_cast<int>(k); return InRange(i, kKeys) && _keys[i].up; }

void Input::SetMouseButton(int b, bool down) {
    if (!InRange(b, kButtons)) return;
    Edge& e = _buttons[b];
    if (down == e.nextHeld) return;
    e.nextHeld = down;
    (down ? e.nextDown : e.nextUp) = true;
}

void Input::SetKey(KeyCode k, bool down) {
    int i = static_cast<int>(k);
    if (!InRange(i, kKeys)) return;
    Edge& e = _keys[i];
    if (down == e.nextHeld) return;
    e.nextHeld = down;
    (down ? e.nextDown : e.nextUp) = true;
}

void Input::Snapshot(Edge& e) {
    e.held = e.nextHeld;
    e.down = e.nextDown;
    e.up = e.nextUp;
    e.nextDown = e.nextUp = false;
}

void Input::BeginFrame() {
    for (auto& b : _buttons) Snapshot(b);
    for (auto& k : _keys) Snapshot(k);
    _mouse = _nextMouse;
    _scroll = _nextScroll;
    _nextScroll = 0;
    _touches = _nextTouches;
    // Touches that ended are gone next frame unless the feeder says otherwise.
    std::vector<Touch> carried;
    for (const Touch& t : _nextTouches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            Touch s = t;
            s.phase = TouchPhase::Stationary;
            s.deltaPosition = {};
            carried.push_back(s);
        }
    _nextTouches = std::move(carried);
    _text = std::move(_nextText);
    _nextText.clear();
}

void Input::Reset() {
    for (auto& b : _buttons) b = Edge{false, false, false, false, false, false};
    for (auto& k : _keys) k = Edge{false, false, false, false, false, false};
    _mouse = _nextMouse = {};
    _scroll = _nextScroll = 0;
    _touches.clear();
    _nextTouches.clear();
    _text.clear();
    _nextText.clear();
}
