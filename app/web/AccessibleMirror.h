#pragma once
#include <string>

class World;

// What assistive technology reads of the canvas: the buttons it shows as the
// page's own buttons (named by their captions, in the app's order; pressing
// one clicks the app's), and the price list's total and the app's messages
// (a popup, a failed start-up) in the page's live regions.
class AccessibleMirror {
public:
    // Once a frame; the page hears only of changes.
    static void Follow(World& world);
    // The page's button for the app's button at `path` was pressed; false when it shows no more.
    static bool Press(World& world, const std::string& path);

private:
    static inline int _frame = 0;
    static inline std::string _buttons, _price, _message;
};
