#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

class GameObject;

// The AR toggle: switches between the room view and the camera image with
// the furniture standing on a printed marker.
class ARButton : public Component {
    SKARVO_TYPE(ARButton, Component)

public:
    static bool arOn;
    static Event<bool>& onToggleAr();
    Ref<GameObject> arCamera;

    void OnClick();

    // Puts markers that belong to a series under the middle of the furniture.
    static void CentreMarkers();
    // Room environment and overlay for the AR view (true) or the room view.
    static void ShowArView(bool ar);
    // Creates the tracker once; false when there is no tracker or no camera.
    static bool InitialiseTracker();
    // onToggleAr with the new state; the navigation bar follows it.
    static void RaiseToggle();

    void Awake() override;
    void Reflect(Reflector& r) override;
};
