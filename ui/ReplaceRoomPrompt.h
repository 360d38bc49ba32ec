#pragma once
#include <functional>
#include <string>

// Asks before something replaces the customer's room: the question "Start
// over" asks, under a title saying what is about to happen, when the room
// holds products; an empty room is replaced at once.
class ReplaceRoomPrompt {
public:
    static bool RoomHoldsProducts();
    // `replace` runs at once, or once the customer has confirmed.
    static void Ask(const std::string& title, std::function<void()> replace);
};
