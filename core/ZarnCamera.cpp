/*
 * Turns touch gestures and pointer input into velocities, and the velocities into a camera pose
 * around a pivot. In each LateUpdate the tracked fingers are refreshed, the current gesture writes
 * orbitVel or panVel, Integrate moves pyz and pivot within their limits, and PlaceCamera derives
 * the transform from them. pivot and pyz are therefore the real state, and a position written
 * straight to the transform is overwritten on the next frame. Integration, placement and framing
 * share one cached room box. Framing skips the velocities: it searches for a pitch at which the
 * products fit and yields a new pivot and pyz.
 */
#include "core/ZarnCamera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/FurnitureFraming.h"
#include "core/Product.h"
#include "core/Surface.h"

#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(ZarnCamera)

ZarnCamera* ZarnCamera::instance = nullptr;

namespace {
// Clears the static pointer on a world reset too, so it does not depend on OnDestroy alone.
const bool g_reset = (World::AddResetHook([] { ZarnCamera::instance = nullptr; }), true);

// Inch thresholds need some density when the screen reports none.
constexpr float kFallbackDpi = 250.0f;
// Movement of the pinch or the finger average that decides between zoom and pan.
constexpr float kDecisionInches = 0.2f;
// pyzMultipliers.z applies twice, here in the velocity and again in Integrate. With 0.01, a pinch
// widening by 0.1 inch gives 0.01 * 0.1 * 5000 = 5, and Integrate then takes 5 * 0.01 = 5% off the
// zoom. Doubling the multiplier makes zooming four times as fast.
constexpr float kPinchGain = 5000.0f;
}  // namespace

// pyz is left out because Awake derives it from the transform and the pivot.
void ZarnCamera::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("orientationOffset", orientationOffset);
    r.Field("friction", friction);
    r.Field("pivot", pivot);
    r.Field("pyzMultipliers", pyzMultipliers);
    r.Field("lockControls", lockControls);
    r.Field("pitchClamp", pitchClamp);
    r.Field("yawClamp", yawClamp);
    r.Field("panEnabled", panEnabled);
    r.Field("panBounds", panBounds);
    r.Field("panSensitivity", panSensitivity);
    r.Field("zoomClamp", zoomClamp);
    r.Field("keepInsideRoom", keepInsideRoom);
    r.Field("roomMargin", roomMargin);
}

// The first successful result is kept in _room, so later changes to surfaces or roomMargin do not
// alter it. A search that finds no surface is not cached and runs again on the next call.
bool ZarnCamera::RoomBounds(Bounds& out) {
    if (_roomKnown) {
        out = _room;
        return true;
    }
    // The room is what its own walls and floor span (surfaces of no product).
    bool any = false;
    for (Surface* s : gameObject()->world()->FindObjectsOfType<Surface>()) {
        if (s->product || !s->isActiveAndEnabled()) continue;
        // The two low bits of i choose the signs of x and y: 0 is (-,-), 1 is (+,-), 2 is (-,+)
        // and 3 is (+,+).
        for (int i = 0; i < 4; ++i) {
            Vector3 corner = s->LocalToWorld({(i & 1 ? 0.5f : -0.5f) * s->size.x, (i & 2 ? 0.5f : -0.5f) * s->size.y});
            // The first corner starts a box of zero size, so the result spans surface corners and
            // nothing _room held before.
            if (!any)
                _room = Bounds(corner, Vector3::zero());
            else
                _room.Encapsulate(corner);
            any = true;
        }
    }
    if (!any) return false;
    Vector3 inset = Vector3::one() * roomMargin;
    // The margin comes off both sides. A room 0.2 wide with a margin of 0.15 would get -0.1, so
    // the size stops at 0 and the box collapses onto its center on that axis.
    Vector3 size = Vector3::Max(_room.size() - inset * 2.0f, Vector3::zero());
    _room = Bounds(_room.center, size);
    _roomKnown = true;
    out = _room;
    return true;
}

float ZarnCamera::RoomDistanceLimit(const Bounds& room) const {
    return RoomDistanceLimit(room, pivot, ViewDirection());
}

// Follows the ray backwards from the pivot and takes the nearest face it would leave through. With
// x = 1, a backward x of 0.5 and a far face at 3, that axis allows (3 - 1) / 0.5 = 4.
float ZarnCamera::RoomDistanceLimit(const Bounds& room, const Vector3& from, const Vector3& forward) {
    Vector3 back = forward * -1.0f;
    Vector3 lo = room.min(), hi = room.max();
    float limit = Mathf::Infinity;
    const float p[3] = {from.x, from.y, from.z}, d[3] = {back.x, back.y, back.z};
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // An axis the ray hardly moves along sets no limit, which also avoids dividing by zero.
        if (d[i] > 1e-6f) limit = std::min(limit, (b[i] - p[i]) / d[i]);
        if (d[i] < -1e-6f) limit = std::min(limit, (a[i] - p[i]) / d[i]);
    }
    // A pivot already beyond a face gives a negative distance; 0 puts the camera on the pivot
    // instead of in front of it.
    return std::max(0.0f, limit);
}

void ZarnCamera::Awake() {
    instance = this;
    ComputeStartPose();
}

void ZarnCamera::OnDestroy() {
    // If another camera has since taken over the pointer, destroying this one must not clear it.
    if (instance == this) instance = nullptr;
}

Camera* ZarnCamera::camera() {
    if (!_camera) _camera = gameObject()->GetComponent<Camera>();
    return _camera.get();
}

bool ZarnCamera::IsOrthographic() {
    Camera* cam = camera();
    return cam && cam->orthographic;
}

void ZarnCamera::SetPanEnabled(bool value) {
    // The next TrackTouches reevaluates the gesture even if no finger changed, so a two-finger
    // gesture under way is decided again under the new setting.
    panEnabled = value;
    dirtyControls = true;
}

// The velocities stay as they are, so a view already moving coasts to rest.
void ZarnCamera::Reset() {
    trackedFingerIDs.clear();
    _currentControl = ControlModes::None;
}

// Inverts ViewDirection: the heading points from pivot to camera, and adding 180 makes it the yaw
// looking back. A camera at (0, 3, -4) from the pivot has length 5, pitch about 36.9 and heading
// 180, so yaw 360, which looks along (0, -0.6, 0.8). For an orthographic camera the zoom is its
// half-height, and the length is kept apart in orthographicDistance.
void ZarnCamera::ComputeStartPose() {
    Vector3 v = transform()->position() - pivot;
    float length = v.magnitude();
    orthographicDistance = length;
    if (length == 0) {
        Log::Warning("Look rotation viewing vector is zero", transform());
        pyz = Vector3::zero();
        return;
    }
    float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
    float elevation = std::atan2(std::fabs(v.y), horizontal) * Mathf::Rad2Deg;
    float pitch = v.y >= 0 ? elevation : -elevation;
    float heading = std::atan2(v.x, v.z) * Mathf::Rad2Deg;
    if (heading < 0) heading += 360;
    // A tiny negative heading can round to exactly 360 when 360 is added, so the upper end is
    // folded back to 0.
    if (heading >= 360) heading -= 360;
    float zoom = IsOrthographic() ? camera()->orthographicSize : length;
    pyz = {pitch, heading + 180, zoom};
}

// The order matters. A reset requested last frame comes first, and tracking precedes ApplyControl
// so that a changed set of fingers gets new reference positions before any delta is measured.
// Integrate runs even while locked, so existing momentum still plays out.
void ZarnCamera::LateUpdate() {
    if (resetTouches) {
        Reset();
        resetTouches = false;
    }
    TrackTouches();
    if (!lockControls) ApplyControl();
    Integrate();
    PlaceCamera();
}

void ZarnCamera::TrackTouches() {
    bool changed = false;
    for (const Touch& touch : Input::touches()) {
        auto it = std::find(trackedFingerIDs.begin(), trackedFingerIDs.end(), touch.fingerId);
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            if (it != trackedFingerIDs.end()) {
                trackedFingerIDs.erase(it);
                changed = true;
            }
        } else if (touch.phase == TouchPhase::Began) {
            // A repeated Began for a finger already tracked must not count it twice.
            if (it == trackedFingerIDs.end() && (!predicate || predicate(touch))) {
                trackedFingerIDs.push_back(touch.fingerId);
                changed = true;
            }
        }
    }
    if (changed || dirtyControls) EvaluateControls();
}

// Takes new reference positions whenever the gesture restarts. When one of two fingers lifts,
// orbiting begins from where the other one is now, so the view does not jump.
void ZarnCamera::EvaluateControls() {
    dirtyControls = false;
    if (trackedFingerIDs.empty()) {
        _currentControl = ControlModes::None;
    } else if (trackedFingerIDs.size() == 1) {
        _currentControl = ControlModes::Orbit;
        lastTouchPos = FingerPosition(trackedFingerIDs[0]);
    } else {
        // Two fingers start undecided, and DecideZoomOrPan picks the mode from these references.
        // Three or more stay at None, and ApplyControl does nothing for them.
        _currentControl = ControlModes::None;
        if (trackedFingerIDs.size() == 2) {
            lastPinchDist = PinchDistance();
            lastTouchPos = AveragePosition();
        }
    }
}

void ZarnCamera::ApplyControl() {
    switch (_currentControl) {
        case ControlModes::None:
            if (trackedFingerIDs.size() == 2) DecideZoomOrPan();
            break;
        case ControlModes::Orbit: {
            Vector2 position = FingerPosition(trackedFingerIDs[0]);
            // A vanished finger reads as (0, 0); moving the view by that jump would be wrong.
            if (resetTouches) return;
            // The velocity is replaced, not added to, so a finger held still gives a zero delta
            // and stops the orbit.
            Vector2 d = Turn(position - lastTouchPos, orientationOffset);
            orbitVel.x = d.x;
            orbitVel.y = d.y;
            lastTouchPos = position;
            // A remaining anchor would make Integrate go on shifting the pivot toward the old zoom
            // point.
            _zoomAnchored = false;
            break;
        }
        case ControlModes::Pan: {
            Vector2 average = AveragePosition();
            if (resetTouches) return;
            Vector2 d = Turn(average - lastTouchPos, orientationOffset);
            lastTouchPos = average;
            SetPanVelocity(d);
            _zoomAnchored = false;
            break;
        }
        case ControlModes::Zoom: {
            float pinch = PinchDistance();
            if (resetTouches) return;
            // A widening pinch gives a positive velocity, which Integrate subtracts from the zoom,
            // bringing the camera closer.
            orbitVel.z = pyzMultipliers.z * (pinch - lastPinchDist) * kPinchGain;
            lastPinchDist = pinch;
            AnchorZoom(AveragePosition());
            break;
        }
    }
}

void ZarnCamera::SetPanVelocity(Vector2 d) {
    Transform* t = transform();
    // The minus sign moves the pivot against the drag, so the scene follows the finger. Scaling by
    // the zoom makes a drag cover more ground from farther away: 100 pixels at sensitivity 0.001
    // and zoom 4 move the pivot 0.4.
    panVel = (t->right() * d.x + t->up() * d.y) * (-panSensitivity * pyz.z);
}

void ZarnCamera::DecideZoomOrPan() {
    float pinch = PinchDistance();
    Vector2 average = AveragePosition();
    if (resetTouches) return;
    // With panning off, any two-finger gesture becomes a zoom at once, without waiting for the
    // threshold.
    if (panEnabled && std::fabs(pinch - lastPinchDist) <= kDecisionInches) {
        if (InchDistance(average, lastTouchPos) > kDecisionInches) {
            lastTouchPos = average;
            _currentControl = ControlModes::Pan;
        }
        // While undecided the references stay put, so slow movement adds up over frames until it
        // passes a threshold.
        return;
    }
    // Measuring from here keeps the movement spent on reaching the decision from showing up as a
    // zoom jump.
    lastPinchDist = pinch;
    _currentControl = ControlModes::Zoom;
}

void ZarnCamera::Integrate() {
    float zoomBefore = pyz.z;
    const Vector3 pivotBefore = pivot;
    const float distanceBefore = Vector3::Distance(transform()->position(), pivot);
    // Dragging up lowers the pitch. With a multiplier of 0.2, 10 pixels turn the view by 2
    // degrees.
    pyz.x -= orbitVel.y * pyzMultipliers.x;
    pyz.y += orbitVel.x * pyzMultipliers.y;
    // The step is a share of the current zoom, so zooming slows down close to the pivot.
    pyz.z -= pyz.z * orbitVel.z * pyzMultipliers.z;

    pivot = panBounds.ClosestPoint(pivot + panVel);
    Bounds room;
    bool inRoom = keepInsideRoom && RoomBounds(room);
    if (inRoom) {
        pivot = room.ClosestPoint(pivot);
        // Zooming out against a wall stops there instead of piling up unseen distance.
        float limit = RoomDistanceLimit(room);
        // Growth is cut at the limit but the zoom is never pulled below its old value. From 3
        // toward 3.5, a limit of 3.2 gives 3.2, while a limit of 2.5 leaves it at 3.
        if (pyz.z > zoomBefore && pyz.z > limit) pyz.z = std::max(zoomBefore, limit);
    }

    // Decay follows the move, so a gesture's frame gets its full delta. Friction 0.3 leaves 70%
    // per frame, which adds up to about 3.3 times the last delta if nothing clamps it. The decay
    // counts frames, not seconds.
    orbitVel = orbitVel * (1 - friction);
    panVel = panVel * (1 - friction);

    pyz.z = Mathf::Clamp(pyz.z, zoomClamp.x, zoomClamp.y);
    pyz.y = Mathf::Clamp(pyz.y, yawClamp.x, yawClamp.y);
    pyz.x = Mathf::Clamp(pyz.x, pitchClamp.x, pitchClamp.y);

    if (_zoomAnchored && distanceBefore > 1e-4f) {
        // Scaling the whole view about a point on the pointer's ray keeps that ray
        // where it is on the screen. The room may hold the camera nearer than the
        // zoom asks, so the scale is that of the distance it really stands at.
        const Vector3 panned = pivot - pivotBefore;
        // The room's limit depends on the pivot, which this loop moves, so the second pass
        // measures the limit again from the pivot the first one found.
        for (int pass = 0; pass < 2; ++pass) {
            float after = pyz.z;
            if (inRoom) after = std::min(after, RoomDistanceLimit(room, pivot, ViewDirection()));
            const float k = after / distanceBefore;
            // Shrinks the offset from anchor to pivot by the same factor as the distance. Going
            // from 4 to 3 gives k = 0.75, so a pivot 1 unit from the anchor ends 0.75 from it.
            // Where a bound stops the pivot, the anchor can drift on the screen.
            pivot = panBounds.ClosestPoint(_zoomAnchor + (pivotBefore + panned - _zoomAnchor) * k);
            if (inRoom) pivot = room.ClosestPoint(pivot);
        }
        // The anchor lasts through the coasting and is dropped once the zoom velocity has all but
        // died out.
        if (std::fabs(orbitVel.z) < 1e-5f) _zoomAnchored = false;
    }
}

Vector3 ZarnCamera::ViewDirection() const {
    return ViewDirection(pyz.x, pyz.y);
}

// Pitch 0 and yaw 0 look along +z, and a positive pitch tips the view down: pitch 30 with yaw 90
// gives about (0.87, -0.5, 0).
Vector3 ZarnCamera::ViewDirection(float pitch, float yaw) {
    float p = pitch * Mathf::Deg2Rad;
    float y = yaw * Mathf::Deg2Rad;
    return {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
}

Quaternion ZarnCamera::Rotation(float pitch, float yaw) const {
    float roll = 0;
    switch (orientationOffset) {
        case Orientation::Normal:
            roll = 0;
            break;
        case Orientation::CW:
            roll = 90;
            break;
        case Orientation::CCW:
            roll = -90;
            break;
        case Orientation::UpsideDown:
            roll = 180;
            break;
    }
    // The roll is the right-hand factor, so it turns the camera about its own forward axis and
    // leaves the direction of view unchanged.
    return Quaternion::Euler(pitch, yaw, 0) * Quaternion::AngleAxis(roll, Vector3::forward());
}

void ZarnCamera::PlaceCamera() {
    bool ortho = IsOrthographic();
    float distance = ortho ? orthographicDistance : pyz.z;
    Bounds room;
    // Shortens only the distance used for placing and leaves pyz.z alone, so the camera moves back
    // out by itself when the room allows it again.
    if (keepInsideRoom && RoomBounds(room)) distance = std::min(distance, RoomDistanceLimit(room));
    transform()->SetPositionAndRotation(pivot - ViewDirection() * distance, Rotation(pyz.x, pyz.y));
    if (ortho) camera()->orthographicSize = pyz.z;
}

// Quarter turns swap the axes: a drag of (10, 0) becomes (0, 10) for CW and (0, -10) for CCW.
Vector2 ZarnCamera::Turn(Vector2 v, Orientation orientation) {
    switch (orientation) {
        case Orientation::Normal:
            return v;
        case Orientation::CW:
            return {-v.y, v.x};
        case Orientation::CCW:
            return {v.y, -v.x};
        case Orientation::UpsideDown:
            return {-v.x, -v.y};
    }
    return v;
}

Vector2 ZarnCamera::FingerPosition(int32_t fingerId) {
    for (const Touch& touch : Input::touches())
        if (touch.fingerId == fingerId) return touch.position;
    Log::Warning("Finger id " + std::to_string(fingerId) + " was not found among the current touches", this);
    // ApplyControl and DecideZoomOrPan test this flag after reading positions and before using
    // them; the tracked fingers are cleared at the start of the next LateUpdate.
    resetTouches = true;
    return Vector2::zero();
}

Vector2 ZarnCamera::AveragePosition() {
    Vector2 sum = Vector2::zero();
    for (int32_t id : trackedFingerIDs)
        sum = sum + FingerPosition(id);
    return trackedFingerIDs.empty() ? sum : sum / static_cast<float>(trackedFingerIDs.size());
}

float ZarnCamera::PinchDistance() {
    if (trackedFingerIDs.size() < 2) return 0;
    return InchDistance(FingerPosition(trackedFingerIDs[0]), FingerPosition(trackedFingerIDs[1]));
}

// Dividing by the density makes thresholds and zoom speed depend on finger travel, not on
// resolution: 125 pixels at the fallback of 250 are 0.5 inch.
float ZarnCamera::InchDistance(Vector2 a, Vector2 b) {
    float dpi = Screen::dpi();
    if (dpi <= 0) dpi = kFallbackDpi;
    return Vector2::Distance(a, b) / dpi;
}

void ZarnCamera::AddOrbitInput(Vector2 pixelDelta) {
    if (lockControls) return;
    Vector2 d = Turn(pixelDelta, orientationOffset);
    orbitVel.x = d.x;
    orbitVel.y = d.y;
    _zoomAnchored = false;
}

void ZarnCamera::AddPanInput(Vector2 pixelDelta) {
    if (lockControls) return;
    SetPanVelocity(Turn(pixelDelta, orientationOffset));
    _zoomAnchored = false;
}

void ZarnCamera::AddZoomInput(float inches) {
    if (lockControls) return;
    orbitVel.z = pyzMultipliers.z * inches * kPinchGain;
    // Without a screen point the zoom goes straight toward the pivot, so an anchor from an earlier
    // zoom must go.
    _zoomAnchored = false;
}

void ZarnCamera::AddZoomInput(float inches, Vector2 screenPoint) {
    if (lockControls) return;
    orbitVel.z = pyzMultipliers.z * inches * kPinchGain;
    AnchorZoom(screenPoint);
}

// The point of the pointer's ray at the pivot's depth: scaling about it moves the
// pivot sideways in its own plane, so the view keeps its height and heading.
void ZarnCamera::AnchorZoom(Vector2 screenPoint) {
    // Cleared first, so each early return below leaves a plain zoom toward the pivot.
    _zoomAnchored = false;
    Camera* cam = camera();
    if (!cam || IsOrthographic()) return;
    const Ray ray = cam->ScreenPointToRay(screenPoint);
    const Vector3 forward = ViewDirection();
    const float along = Vector3::Dot(ray.direction, forward);
    const float depth = Vector3::Dot(pivot - ray.origin, forward);
    // A ray almost square to the view, or a pivot not in front of the ray's origin, has no usable
    // point at that depth.
    if (along < 1e-3f || depth <= 0) return;
    // The depth is measured along the view, so a slanted ray has to run farther: depth 4 with
    // along 0.5 gives a point 8 along the ray.
    _zoomAnchor = ray.GetPoint(depth / along);
    _zoomAnchored = true;
}

namespace {

// Each active product's box around its meshes and those of what it carries.
std::vector<Bounds> ProductBoxes() {
    std::vector<Bounds> boxes;
    for (Product* p : Product::all) {
        if (!p->gameObject()->activeInHierarchy()) continue;
        bool any = false;
        Bounds box;
        for (MeshRenderer* r : p->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
            if (!r->isActiveAndEnabled() || !r->mesh()) continue;
            if (!any)
                box = r->bounds();
            else
                box.Encapsulate(r->bounds());
            any = true;
        }
        // A product with no visible mesh adds no box, so it cannot pull the framing toward an
        // empty spot.
        if (any) boxes.push_back(box);
    }
    return boxes;
}

// The stretch [from, to] of the line `origin` + `direction` t inside `box`; false when it misses.
bool Inside(const Bounds& box, const Vector3& origin, const Vector3& direction, float& from, float& to) {
    // Clips the range the caller passes in, axis by axis, so `from` and `to` must be set
    // beforehand. They may already be narrowed when the result is false.
    const Vector3 lo = box.min(), hi = box.max();
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-6f) {
            if (o[i] < a[i] || o[i] > b[i]) return false;
            continue;
        }
        float t0 = (a[i] - o[i]) / d[i], t1 = (b[i] - o[i]) / d[i];
        // A negative direction meets the high face first. From 0 with direction -0.5 and a box
        // from -2 to -1, the values 4 and 2 become the stretch 2 to 4.
        if (t0 > t1) std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
    }
    return from <= to;
}

}  // namespace

// Tries the current pitch first and then steeper ones, and stops at the first fit whose eye lies
// in the room. If there is none, the last pitch that fitted is returned. The outputs carry the
// result; pivot and pyz are left for the caller to set.
bool ZarnCamera::Frame(float aspect, const Rect& free, Vector3& framedPivot, Vector3& framedPyz) {
    Camera* cam = camera();
    if (!cam || IsOrthographic()) return false;
    const std::vector<Bounds> boxes = ProductBoxes();
    if (boxes.empty()) return false;
    Bounds room;
    const bool inRoom = keepInsideRoom && RoomBounds(room);
    const float yaw = pyz.y;
    bool found = false;
    constexpr float kPitchStep = 5;
    // The last step is cut to the clamp, so from 78 with a clamp of 80 the pitches tried are 78
    // and 80.
    for (float pitch = Mathf::Clamp(pyz.x, pitchClamp.x, pitchClamp.y);;
         pitch = std::min(pitch + kPitchStep, pitchClamp.y)) {
        const Quaternion q = Rotation(pitch, yaw);
        FurnitureFraming::View view;
        view.forward = ViewDirection(pitch, yaw);
        view.right = q * Vector3::right();
        view.up = q * Vector3::up();
        view.fieldOfView = cam->fieldOfView;
        view.aspect = aspect;
        view.free = free;
        view.nearClip = cam->nearClipPlane;
        Vector3 eye;
        float depth = 0;
        if (FurnitureFraming::Fit(boxes, view, eye, depth)) {
            // The pivot on the view's axis at the furniture's depth, kept where panning may take it.
            float from = zoomClamp.x, to = zoomClamp.y;
            // Both calls narrow the same range, which starts as the zoom clamp, so what remains
            // satisfies zoom, pan bounds and room together.
            const bool reachable = Inside(panBounds, eye, view.forward, from, to) &&
                                   (!inRoom || Inside(room, eye, view.forward, from, to));
            // When no such stretch exists, from and to cannot be relied on, so the depth is held
            // to the zoom clamp alone.
            const float t = reachable ? Mathf::Clamp(depth, from, to) : Mathf::Clamp(depth, zoomClamp.x, zoomClamp.y);
            // Sliding the pivot along the view axis does not change the picture: standing t behind
            // it leads back to the same eye.
            framedPivot = eye + view.forward * t;
            framedPyz = {pitch, yaw, t};
            found = true;
            if (!inRoom || room.Contains(eye)) return true;
        }
        if (pitch >= pitchClamp.y) break;
    }
    // The steepest look: the room still cuts into the view.
    return found;
}

bool ZarnCamera::ShowFurniture(const Rect& freePixels) {
    Camera* cam = camera();
    if (!cam) return false;
    const Rect screen = cam->pixelRect();
    if (screen.width <= 0 || screen.height <= 0) return false;
    // Converts pixels to fractions of the camera's own rectangle. On a camera 1000 wide starting
    // at 0, x 250 and width 500 become 0.25 and 0.5.
    const Rect free((freePixels.x - screen.x) / screen.width, (freePixels.y - screen.y) / screen.height,
                    freePixels.width / screen.width, freePixels.height / screen.height);
    Vector3 framedPivot, framedPyz;
    if (!Frame(cam->aspect(), free, framedPivot, framedPyz)) return false;
    pivot = framedPivot;
    pyz = framedPyz;
    // Leftover momentum would carry the view off the framed pose in the next frames.
    orbitVel = Vector3::zero();
    panVel = Vector3::zero();
    _zoomAnchored = false;
    PlaceCamera();
    return true;
}

// Applies the same room limit as PlaceCamera, but to the framed values, so the live camera's pose
// stays untouched.
bool ZarnCamera::FramedPose(float aspect, const Rect& free, Vector3& eye, Quaternion& rotation) {
    Vector3 framedPivot, framedPyz;
    if (!Frame(aspect, free, framedPivot, framedPyz)) return false;
    Vector3 forward = ViewDirection(framedPyz.x, framedPyz.y);
    float distance = framedPyz.z;
    Bounds room;
    if (keepInsideRoom && RoomBounds(room))
        distance = std::min(distance, RoomDistanceLimit(room, framedPivot, forward));
    eye = framedPivot - forward * distance;
    rotation = Rotation(framedPyz.x, framedPyz.y);
    return true;
}

}  // namespace StandardConfigurator
