#pragma once
#include <string>

#include "platform/scene/Json.h"

class GameObject;
class World;

// The room as JSON, for tests that drive the real window and for bug
// reports: every active product (index, key, material, where it stands or
// hangs, world position and box, where it shows on the screen and a point where a
// press lands on it, in pixels from the top-left corner), the selection, the bill's lines and the view camera with
// the limits that keep it in the room, the room tools' buttons and labels,
// the middle of every button shown (by its object path), the step of the start-up flow
// and the AR view's state.
class RoomDump {
public:
    static Json Build(World& world);
    // False with the reason when the file cannot be written.
    static bool Write(World& world, const std::string& path, std::string& error);
    // The object's names from the root down, joined by '/': how the dump names buttons.
    static std::string PathOf(GameObject* go);
};
