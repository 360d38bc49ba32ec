#pragma once
#include <initializer_list>

#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/scene/World.h"

// The keyboard, scripted through Input as the window feeds it.
class ScriptedKeys {
public:
    explicit ScriptedKeys(World& world) : _world(world) {}

    // Holds `keys` for one frame (all pressed in it), then releases them for another.
    void Press(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys)
            Input::SetKey(k, true);
        _world.Tick();
        for (KeyCode k : keys)
            Input::SetKey(k, false);
        _world.Tick();
    }

private:
    World& _world;
};
