#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

class GameObject;

// The AR toggle: switches between the room view and the camera image with
// the furniture standing on a printed marker. The 3D mode is the same view
// on the markers printed for every series. Either keeps the room as it is;
// Escape, the back button and the toggle lead back to it.
class ARButton : public Component {
    SKARVO_TYPE(ARButton, Component)

public:
    static bool arOn;
    // The AR view is the 3D mode, whose way in hid the menus (run-time).
    static bool threeDMode;
    static Event<bool>& onToggleAr();
    static ARButton* instance();

    Ref<GameObject> arCamera;
    // Shown while the AR view is on.
    Ref<GameObject> backButton;

    void OnClick();
    // The AR view on the series-independent markers, the menus hidden.
    void Enter3DMode();
    // Back to the room view, when the AR view is on.
    void Leave();

    // Puts markers that belong to a series under the middle of the furniture.
    static void CentreMarkers();
    // Room environment and overlay for the AR view (true) or the room view.
    static void ShowArView(bool ar);
    // Creates the tracker once; false when there is no tracker or no camera.
    static bool InitialiseTracker();
    // The tracker could not be made (no detector); asking again will not help.
    static bool TrackerFailed();
    // onToggleAr with the new state; the navigation bar follows it.
    static void RaiseToggle();
    // The new state of the view, switched by this button or by the menus.
    static void SetArOn(bool on);

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    // Room environment, overlay and the two cameras; closes an open window.
    void SwitchView(bool ar);
    static void ShowUnavailable();
};
