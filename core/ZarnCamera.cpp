#include "core/ZarnCamera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include "core/Surface.h"

#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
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
const bool g_reset = (World::AddResetHook([] {
                          ZarnCamera::instance = nullptr;
                      }),
                      true);

// Inch thresholds need some density when the screen reports none.
constexpr float kFallbackDpi = 250.0f;
// Movement of the pinch or the finger average that decides between zoom and pan.
constexpr float kDecisionInches = 0.2f;
constexpr float kPinchGain = 5000.0f;
}  // namespace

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

bool ZarnCamera::RoomBounds(Bounds& out) {
    if (_roomKnown) {
        out = _room;
        return true;
    }
    // The room is what its own walls and floor span (surfaces of no product).
    bool any = false;
    for (Surface* s : gameObject()->world()->FindObjectsOfType<Surface>()) {
        if (s->product || !s->isActiveAndEnabled()) continue;
        for (int i = 0; i < 4; ++i) {
            Vector3 corner = s->LocalToWorld({(i & 1 ? 0.5f : -0.5f) * s->size.x, (i & 2 ? 0.5f : -0.5f) * s->size.y});
            if (!any)
                _room = Bounds(corner, Vector3::zero());
            else
                _room.Encapsulate(corner);
            any = true;
        }
    }
    if (!any) return false;
    Vector3 inset = Vector3::one() * roomMargin;
    Vector3 size = Vector3::Max(_room.size() - inset * 2.0f, Vector3::zero());
    _room = Bounds(_room.center, size);
    _roomKnown = true;
    out = _room;
    return true;
}

float ZarnCamera::RoomDistanceLimit(const Bounds& room) const {
    Vector3 back = ViewDirection() * -1.0f;
    Vector3 lo = room.min(), hi = room.max();
    float limit = Mathf::Infinity;
    const float p[3] = {pivot.x, pivot.y, pivot.z}, d[3] = {back.x, back.y, back.z};
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        if (d[i] > 1e-6f) limit = std::min(limit, (b[i] - p[i]) / d[i]);
        if (d[i] < -1e-6f) limit = std::min(limit, (a[i] - p[i]) / d[i]);
    }
    return std::max(0.0f, limit);
}

void ZarnCamera::Awake() {
    instance = this;
    ComputeStartPose();
}

void ZarnCamera::OnDestroy() {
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
    panEnabled = value;
    dirtyControls = true;
}

void ZarnCamera::Reset() {
    trackedFingerIDs.clear();
    _currentControl = ControlModes::None;
}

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
    if (heading >= 360) heading -= 360;
    float zoom = IsOrthographic() ? camera()->orthographicSize : length;
    pyz = {pitch, heading + 180, zoom};
}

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

void ZarnCamera::EvaluateControls() {
    dirtyControls = false;
    if (trackedFingerIDs.empty()) {
        _currentControl = ControlModes::None;
    } else if (trackedFingerIDs.size() == 1) {
        _currentControl = ControlModes::Orbit;
        lastTouchPos = FingerPosition(trackedFingerIDs[0]);
    } else {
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
            Vector2 d = Turn(position - lastTouchPos, orientationOffset);
            orbitVel.x = d.x;
            orbitVel.y = d.y;
            lastTouchPos = position;
            break;
        }
        case ControlModes::Pan: {
            Vector2 average = AveragePosition();
            if (resetTouches) return;
            Vector2 d = Turn(average - lastTouchPos, orientationOffset);
            lastTouchPos = average;
            SetPanVelocity(d);
            break;
        }
        case ControlModes::Zoom: {
            float pinch = PinchDistance();
            if (resetTouches) return;
            orbitVel.z = pyzMultipliers.z * (pinch - lastPinchDist) * kPinchGain;
            lastPinchDist = pinch;
            break;
        }
    }
}

void ZarnCamera::SetPanVelocity(Vector2 d) {
    Transform* t = transform();
    panVel = (t->right() * d.x + t->up() * d.y) * (-panSensitivity * pyz.z);
}

void ZarnCamera::DecideZoomOrPan() {
    float pinch = PinchDistance();
    Vector2 average = AveragePosition();
    if (resetTouches) return;
    if (panEnabled && std::fabs(pinch - lastPinchDist) <= kDecisionInches) {
        if (InchDistance(average, lastTouchPos) > kDecisionInches) {
            lastTouchPos = average;
            _currentControl = ControlModes::Pan;
        }
        return;
    }
    lastPinchDist = pinch;
    _currentControl = ControlModes::Zoom;
}

void ZarnCamera::Integrate() {
    float zoomBefore = pyz.z;
    pyz.x -= orbitVel.y * pyzMultipliers.x;
    pyz.y += orbitVel.x * pyzMultipliers.y;
    pyz.z -= pyz.z * orbitVel.z * pyzMultipliers.z;

    pivot = panBounds.ClosestPoint(pivot + panVel);
    Bounds room;
    bool inRoom = keepInsideRoom && RoomBounds(room);
    if (inRoom) {
        pivot = room.ClosestPoint(pivot);
        // Zooming out against a wall stops there instead of piling up unseen distance.
        float limit = RoomDistanceLimit(room);
        if (pyz.z > zoomBefore && pyz.z > limit) pyz.z = std::max(zoomBefore, limit);
    }

    orbitVel = orbitVel * (1 - friction);
    panVel = panVel * (1 - friction);

    pyz.z = Mathf::Clamp(pyz.z, zoomClamp.x, zoomClamp.y);
    pyz.y = Mathf::Clamp(pyz.y, yawClamp.x, yawClamp.y);
    pyz.x = Mathf::Clamp(pyz.x, pitchClamp.x, pitchClamp.y);
}

Vector3 ZarnCamera::ViewDirection() const {
    float p = pyz.x * Mathf::Deg2Rad;
    float y = pyz.y * Mathf::Deg2Rad;
    return {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
}

void ZarnCamera::PlaceCamera() {
    bool ortho = IsOrthographic();
    float distance = ortho ? orthographicDistance : pyz.z;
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
    Bounds room;
    if (keepInsideRoom && RoomBounds(room)) distance = std::min(distance, RoomDistanceLimit(room));
    Quaternion rotation = Quaternion::Euler(pyz.x, pyz.y, 0) * Quaternion::AngleAxis(roll, Vector3::forward());
    transform()->SetPositionAndRotation(pivot - ViewDirection() * distance, rotation);
    if (ortho) camera()->orthographicSize = pyz.z;
}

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
}

void ZarnCamera::AddPanInput(Vector2 pixelDelta) {
    if (lockControls) return;
    SetPanVelocity(Turn(pixelDelta, orientationOffset));
}

void ZarnCamera::AddZoomInput(float inches) {
    if (lockControls) return;
    orbitVel.z = pyzMultipliers.z * inches * kPinchGain;
}

}  // namespace StandardConfigurator
