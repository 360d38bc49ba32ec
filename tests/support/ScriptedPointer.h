#pragma once
#include "platform/input/Input.h"
#include "platform/math/Vector2.h"
#include "platform/scene/World.h"

// The primary pointer (the mouse), scripted one frame per call, fed only
// through Input as the window feeds it.
class ScriptedPointer {
public:
    explicit ScriptedPointer(World& world) : _world(world) {}

    void Down(Vector2 at) {
        Feed(at);
        Input::SetMouseButton(0, true);
        _world.Tick();
    }
    // Moves in `steps` frames along the straight line from the last position.
    void MoveTo(Vector2 at, int steps = 1) {
        const Vector2 from = _position;
        for (int i = 1; i <= steps; ++i) {
            Feed(Vector2::Lerp(from, at, static_cast<float>(i) / steps));
            _world.Tick();
        }
    }
    void Up() {
        Input::SetMouseButton(0, false);
        _world.Tick();
    }
    void Drag(Vector2 from, Vector2 to, int steps = 4) {
        Down(from);
        MoveTo(to, steps);
        Up();
    }
    // Press and release fed before the same frame.
    void Tap(Vector2 at) {
        Feed(at);
        Input::SetMouseButton(0, true);
        Input::SetMouseButton(0, false);
        _world.Tick();
    }
    Vector2 position() const { return _position; }

private:
    void Feed(Vector2 at) {
        _position = at;
        Input::SetMousePosition(at);
    }

    World& _world;
    Vector2 _position;
};
