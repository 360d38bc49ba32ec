/*
 * Turns input fed at any moment into a view that stays fixed for a frame. Keys, touches, text and
 * scroll gather in the _next fields, and BeginFrame moves them over in one go. Mouse events go
 * through a queue instead, from which a frame takes only the leading events that fit together. The
 * primary pointer is derived last, from the touches and mouse state that BeginFrame has just
 * settled.
 */
#include "platform/input/Input.h"

namespace {
bool InRange(int i, int n) {
    return i >= 0 && i < n;
}
}  // namespace

bool Input::GetMouseButton(int b) {
    return InRange(b, kButtons) && _buttons[b].held;
}
bool Input::GetMouseButtonDown(int b) {
    return InRange(b, kButtons) && _buttons[b].down;
}
bool Input::GetMouseButtonUp(int b) {
    return InRange(b, kButtons) && _buttons[b].up;
}

bool Input::GetKey(KeyCode k) {
    int i = static_cast<int>(k);
    return InRange(i, kKeys) && _keys[i].held;
}
bool Input::GetKeyDown(KeyCode k) {
    int i = static_cast<int>(k);
    return InRange(i, kKeys) && _keys[i].down;
}
bool Input::GetKeyUp(KeyCode k) {
    int i = static_cast<int>(k);
    return InRange(i, kKeys) && _keys[i].up;
}

void Input::SetMousePosition(Vector2 p) {
    // Compared with the last fed position rather than _mouse, which lags behind while moves wait
    // in the queue.
    if (p.x == _fedMouse.x && p.y == _fedMouse.y) return;
    _fedMouse = p;
    _mouseQueue.push_back({-1, false, p});
}

void Input::AddScroll(float delta) {
    _nextScroll += delta;
    _nextHadInput = true;
}

void Input::SetTouches(std::vector<Touch> touches) {
    _nextTouches = std::move(touches);
    _nextHadInput = true;
}

void Input::AddText(const std::string& text) {
    _nextText += text;
    _nextHadInput = true;
}

void Input::SetMouseButton(int b, bool down) {
    if (!InRange(b, kButtons) || _fedButtons[b] == down) return;
    _fedButtons[b] = down;
    _mouseQueue.push_back({b, down, {}});
}

// Decides whether the event at the head of the queue may still join this frame. TakeMouseEvents
// stops at the first refusal, so the order is kept and the rest waits.
bool Input::FitsThisFrame(const MouseEvent& e, Vector2 frameStart) {
    if (e.button < 0) {
        for (int b = 0; b < kButtons; ++b) {
            // After a press at (100, 100) a move to (101, 100) is still taken, while one to (110,
            // 100) is left for the next frame.
            if (_buttons[b].down && Vector2::Distance(e.position, _pressAt[b]) > kTapSlop) return false;
            if (_buttons[b].up && Vector2::Distance(e.position, _releaseAt[b]) > kTapSlop) return false;
        }
        return true;
    }
    const Edge& edge = _buttons[e.button];
    // A button shows at most one press and one release per frame, so in press, release, press the
    // second press waits for the next frame.
    if (e.down || edge.up) return !edge.down && !edge.up;
    // A release: with its press in this frame it is a tap (moves beyond the
    // slop already wait); after a press of an earlier frame it waits for a
    // frame that has shown the pointer where it was moved to.
    return edge.down || Vector2::Distance(_mouse, frameStart) <= kTapSlop;
}

void Input::Apply(const MouseEvent& e) {
    if (e.button < 0) {
        _mouse = e.position;
        return;
    }
    // A button event is queued without a position; it happened where the moves applied before it
    // have left _mouse.
    Edge& edge = _buttons[e.button];
    edge.held = e.down;
    (e.down ? edge.down : edge.up) = true;
    (e.down ? _pressAt : _releaseAt)[e.button] = _mouse;
}

void Input::TakeMouseEvents() {
    for (Edge& b : _buttons)
        b.down = b.up = false;
    // Kept from before any move is applied, so that a release can tell whether the pointer has
    // moved in this frame.
    const Vector2 frameStart = _mouse;
    size_t taken = 0;
    while (taken < _mouseQueue.size() && FitsThisFrame(_mouseQueue[taken], frameStart))
        Apply(_mouseQueue[taken++]);
    _mouseQueue.erase(_mouseQueue.begin(), _mouseQueue.begin() + static_cast<long>(taken));
    if (taken > 0) _hadInput = true;
}

// Reads the fed state, not the frame's, so a Control key fed just before another key already
// counts as its modifier.
bool Input::HeldNext(KeyCode k) {
    return _keys[static_cast<int>(k)].nextHeld;
}

void Input::SetKey(KeyCode k, bool down) {
    // Worked out before the key itself is applied: a lone Shift press arrives without the shift
    // bit, its release with it.
    uint32_t mods = 0;
    if (HeldNext(KeyCode::LeftShift) || HeldNext(KeyCode::RightShift)) mods |= kModShift;
    if (HeldNext(KeyCode::LeftControl) || HeldNext(KeyCode::RightControl)) mods |= kModControl;
    if (HeldNext(KeyCode::LeftAlt) || HeldNext(KeyCode::RightAlt)) mods |= kModAlt;
    if (HeldNext(KeyCode::LeftCommand) || HeldNext(KeyCode::RightCommand)) mods |= kModCommand;
    SetKey(k, down, mods);
}

void Input::SetKey(KeyCode k, bool down, uint32_t modifiers) {
    int i = static_cast<int>(k);
    if (!InRange(i, kKeys)) return;
    _nextHadInput = true;
    // Every press is queued, also one whose release comes before the frame.
    _nextKeyEvents.push_back(KeyEvent{k, down, modifiers});
    Edge& e = _keys[i];
    // A repeated press of a held key has been queued as an event above but makes no new edge.
    if (down == e.nextHeld) return;
    e.nextHeld = down;
    (down ? e.nextDown : e.nextUp) = true;
}

uint32_t Input::modifiers() {
    uint32_t mods = 0;
    if (GetKey(KeyCode::LeftShift) || GetKey(KeyCode::RightShift)) mods |= kModShift;
    if (GetKey(KeyCode::LeftControl) || GetKey(KeyCode::RightControl)) mods |= kModControl;
    if (GetKey(KeyCode::LeftAlt) || GetKey(KeyCode::RightAlt)) mods |= kModAlt;
    if (GetKey(KeyCode::LeftCommand) || GetKey(KeyCode::RightCommand)) mods |= kModCommand;
    return mods;
}

void Input::SnapshotPointer() {
    Pointer& p = _pointer;
    bool touchHeld = p.touch && p.held;
    p.down = p.up = p.canceled = false;
    if (!_touches.empty()) {
        const Touch& t = _touches.front();
        p.touch = true;
        p.position = t.position;
        p.down = t.phase == TouchPhase::Began;
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        p.canceled = t.phase == TouchPhase::Canceled;
        p.held = !p.up;
        if (p.down) p.pressPosition = t.position;
        return;
    }
    if (touchHeld) {  // the touch vanished without an end phase
        // The pointer stays a touch at its last position for this one frame, so that consumers see
        // it go up; the next frame without touches falls back to the mouse.
        p.up = true;
        p.held = false;
        return;
    }
    p.touch = false;
    p.position = _mouse;
    p.down = _buttons[0].down;
    p.up = _buttons[0].up;
    p.held = _buttons[0].held;
    if (p.down) p.pressPosition = _pressAt[0];
}

// Edges last one frame, while nextHeld is kept until a release is fed. A key pressed and released
// between two frames shows down and up together with held false.
void Input::Snapshot(Edge& e) {
    e.held = e.nextHeld;
    e.down = e.nextDown;
    e.up = e.nextUp;
    e.nextDown = e.nextUp = false;
}

void Input::BeginFrame() {
    for (auto& k : _keys)
        Snapshot(k);
    _scroll = _nextScroll;
    _nextScroll = 0;
    // Copied, not moved, because the loop below still reads _nextTouches.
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
    _keyEvents.swap(_nextKeyEvents);
    _nextKeyEvents.clear();
    _hadInput = _nextHadInput;
    _nextHadInput = false;
    // Runs after _hadInput is assigned, since it only ever raises that flag, and before
    // SnapshotPointer, which reads the mouse state it leaves.
    TakeMouseEvents();
    // Held touches are input for as long as they last.
    if (!_nextTouches.empty()) _nextHadInput = true;
    SnapshotPointer();
}

void Input::Reset() {
    for (auto& b : _buttons)
        b = Edge{false, false, false, false, false, false};
    for (auto& k : _keys)
        k = Edge{false, false, false, false, false, false};
    _mouse = _fedMouse = {};
    _scroll = _nextScroll = 0;
    _touches.clear();
    _nextTouches.clear();
    _text.clear();
    _nextText.clear();
    _keyEvents.clear();
    _nextKeyEvents.clear();
    _pointer = Pointer{};
    _mouseQueue.clear();
    for (int b = 0; b < kButtons; ++b) {
        // Has to be cleared along with the queue, or the next press of a button last fed as down
        // would be dropped as a repeat.
        _fedButtons[b] = false;
        _pressAt[b] = _releaseAt[b] = {};
    }
    _hadInput = _nextHadInput = false;
}
