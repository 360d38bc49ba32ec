#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/input/Touch.h"
#include "platform/math/Bounds.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Camera;

namespace StandardConfigurator {

// Orbits the camera around a pivot, pans the pivot and zooms, driven by touch:
// one finger orbits, two fingers pinch to zoom or move together to pan.
// Gestures set per-frame velocities that decay by `friction` every frame.
class ZarnCamera : public Component {
    SKARVO_TYPE(ZarnCamera, Component)

public:
    enum class ControlModes : int32_t { None = 0, Orbit = 1, Pan = 2, Zoom = 3 };
    enum class Orientation : int32_t { Normal = 0, CW = 1, CCW = 2, UpsideDown = 3 };

    // The awake controller; null when there is none.
    static ZarnCamera* instance;

    Orientation orientationOffset = Orientation::Normal;
    float friction = 0.3f;
    Vector3 pivot;
    Vector3 pyzMultipliers{0.2f, 0.2f, 0.01f};
    // Gestures are still tracked while locked, but not applied.
    bool lockControls = false;
    Vector2 pitchClamp{-80, 80};
    Vector2 yawClamp{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};

private:
    bool panEnabled = true;

public:
    Bounds panBounds;
    float panSensitivity = 0.001f;
    Vector2 zoomClamp{1, 8};
    // The camera never leaves the room its own walls and floor span, kept
    // `roomMargin` metres from them: it comes closer to the pivot instead.
    // The clamps above may limit it further.
    bool keepInsideRoom = true;
    float roomMargin = 0.15f;
    // A new touch is tracked only when this accepts it; unset accepts every touch.
    std::function<bool(const Touch&)> predicate;

private:
    ControlModes _currentControl = ControlModes::None;
    Vector3 orbitVel;
    Vector3 panVel;
    float lastPinchDist = 0;
    Vector2 lastTouchPos;
    std::vector<int32_t> trackedFingerIDs;

public:
    // Pitch (degrees, positive looks down), yaw (degrees), zoom (distance to
    // the pivot, or the orthographic half-height).
    Vector3 pyz;

private:
    bool dirtyControls = false;
    Ref<Camera> _camera;
    float orthographicDistance = 0;
    bool resetTouches = false;
    Bounds _room;  // inside the margin
    bool _roomKnown = false;
    // The point a zoom closes in on, kept fixed on the screen while the zoom coasts.
    Vector3 _zoomAnchor;
    bool _zoomAnchored = false;

public:
    void Reflect(Reflector& r) override;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    ControlModes currentControl() const { return _currentControl; }
    bool PanEnabled() const { return panEnabled; }
    void SetPanEnabled(bool value);
    // The engine camera on the same object.
    Camera* camera();

    // Forgets the tracked fingers and returns to None.
    void Reset();

    // ---- extra input sources (mouse, keyboard) ----
    // Each call sets the velocity exactly as the matching touch gesture would
    // for this frame's movement, so momentum, friction and clamps apply
    // unchanged: call once per frame while the input lasts (from Update, before
    // this component's LateUpdate), with a zero delta to hold the view still;
    // stop calling to let it coast. They do nothing while lockControls is set.

    // Orbit by a pointer movement in pixels, as a one-finger drag would
    // (turned by orientationOffset).
    void AddOrbitInput(Vector2 pixelDelta);
    // Pan by a pointer movement in pixels, as a two-finger drag would.
    void AddPanInput(Vector2 pixelDelta);
    // Zoom as a pinch widening by `inches` in one frame would; positive moves
    // closer. A scroll wheel step can be passed as a fraction of an inch.
    void AddZoomInput(float inches);
    // The same toward what shows at `screenPoint` (pixels from the bottom-left):
    // that stays under it while the zoom lasts.
    void AddZoomInput(float inches, Vector2 screenPoint);

    // Keeps the heading and steps back and aside, looking down more where the
    // room allows no further step back, until every product shows inside
    // `freePixels` (pixels from the bottom-left). False without products.
    bool ShowFurniture(const Rect& freePixels);
    // Where the camera of a picture of `aspect` stands to frame every product in
    // the part `free` (fractions of the picture) the same way. False without products.
    bool FramedPose(float aspect, const Rect& free, Vector3& eye, Quaternion& rotation);

    // The room's inside, less the margin; false when the scene has no room surfaces.
    bool RoomBounds(Bounds& out);

    // Gesture vector (x, y) turned by the screen orientation.
    static Vector2 Turn(Vector2 v, Orientation orientation);

private:
    void TrackTouches();
    void EvaluateControls();
    void ApplyControl();
    void DecideZoomOrPan();
    // Pan velocity for a turned screen movement d, in pixels.
    void SetPanVelocity(Vector2 d);
    void Integrate();
    void PlaceCamera();
    void ComputeStartPose();
    // The current touch of a tracked finger; (0, 0) and a reset next frame
    // when the finger has vanished.
    Vector2 FingerPosition(int32_t fingerId);
    Vector2 AveragePosition();
    float PinchDistance();
    static float InchDistance(Vector2 a, Vector2 b);
    Vector3 ViewDirection() const;
    static Vector3 ViewDirection(float pitch, float yaw);
    Quaternion Rotation(float pitch, float yaw) const;
    void AnchorZoom(Vector2 screenPoint);
    // The pivot and pitch, yaw and zoom that frame every product in `free`.
    bool Frame(float aspect, const Rect& free, Vector3& framedPivot, Vector3& framedPyz);
    // How far behind the pivot the camera may stand inside `room`.
    float RoomDistanceLimit(const Bounds& room) const;
    static float RoomDistanceLimit(const Bounds& room, const Vector3& from, const Vector3& forward);
    bool IsOrthographic();
};

}  // namespace StandardConfigurator
