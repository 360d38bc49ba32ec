#pragma once
#include <functional>

class GameObject;

// Calls from the menus into the AR view, which sits above the interface in
// the library order. The AR view sets the hooks; without it they do nothing.
class ArViewSwitch {
public:
    struct Hooks {
        // true: hide the room environment and show the overlay; false: the reverse.
        std::function<void(bool)> showArView;
        std::function<void(int)> setActiveMarkers;
    };
    static Hooks& hooks();

    // The authored AR camera object, else the tracking package's camera.
    static GameObject* ArCameraObject(GameObject* authored);
    static void ShowArView(bool ar);
    static void SetActiveMarkers(int seriesId);
};
