/*
 * Connects the marker tracker to the scene. Initialise builds the tracker from the detector
 * factory, sets the camera's field of view and gathers the targets; from then on Update pulls one
 * frame at a time through tracking, the video background and the camera's placement. Until
 * Initialise succeeds, Register and Update do nothing. Apart from tracking, a handler on the
 * world's scene-load list copies the main camera's pose to the AR camera.
 */
#include "platform/ar/MarkerTracking.h"

#include <cmath>

#include "platform/ar/MarkerTarget.h"
#include "platform/ar/VideoBackground.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/Settings.h"

SKARVO_DEFINE_TYPE(MarkerTracking)

namespace {
// Vision frames (camera x right, y down; marker z out of the paper) to the
// engine's (camera y up; marker lying with y as its normal and z up the print).
MarkerPose ToEngine(const MarkerPose& p) {
    Vector3 y = p.rotation * Vector3(0, 1, 0), z = p.rotation * Vector3(0, 0, 1);
    auto flip = [](Vector3 v) { return Vector3(v.x, -v.y, v.z); };
    // Columns of diag(1,-1,1) * R * swap(y,z): forward is R's y, up is R's z.
    MarkerPose e;
    // For a print held upright and facing the camera, R's y is (0,-1,0) and its z is (0,0,-1).
    // Flipped, forward becomes (0,1,0), the camera's up, and up becomes (0,0,-1), pointing back at
    // the camera.
    e.rotation = Quaternion::LookRotation(flip(y), flip(z));
    e.position = flip(p.position);
    return e;
}
}  // namespace

// A named type instead of a lambda, so that RemoveAutoAttach can recognise this handler in the
// list through std::function's target().
struct MarkerTracking::AutoAttach {
    MarkerTracking* owner;
    void operator()(int) const {
        if (ClassInstance<MarkerTracking>::get() == owner) owner->AttachToMainCamera();
    }
};

MarkerTracking::DetectorFactory& MarkerTracking::detectorFactory() {
    // Built on first use, so another library's static initialiser can set the factory whatever the
    // initialisation order.
    static DetectorFactory factory;
    return factory;
}

MarkerTracking::SourceFactory& MarkerTracking::sourceFactory() {
    static SourceFactory factory;
    return factory;
}

MarkerTracking* MarkerTracking::instance() {
    return ClassInstance<MarkerTracking>::get();
}

void MarkerTracking::Awake() {
    ClassInstance<MarkerTracking>::Set(this);
    gameObject()->world()->onSceneLoaded.push_back(AutoAttach{this});
}

Camera* MarkerTracking::cameraInUse() const {
    if (Camera* c = camera.get()) return c;
    return gameObject()->GetComponent<Camera>();
}

void MarkerTracking::EnsureBackground() {
    Camera* cam = cameraInUse();
    if (_background.get() || !cam) return;
    GameObject* plane = gameObject()->world()->CreateGameObject("Video Background", cam->gameObject()->transform());
    _background = plane->AddComponent<VideoBackground>();
}

void MarkerTracking::OnDestroy() {
    // The app may already have removed the handler, so failing to find it here is no error.
    std::string ignored;
    RemoveAutoAttach(ignored);
}

bool MarkerTracking::RemoveAutoAttach(std::string& error) {
    auto& handlers = gameObject()->world()->onSceneLoaded;
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        const AutoAttach* a = it->target<AutoAttach>();
        if (a && a->owner == this) {
            handlers.erase(it);
            return true;
        }
    }
    error = "the scene-load camera attachment is not registered";
    return false;
}

void MarkerTracking::AttachToMainCamera() {
    Camera* own = cameraInUse();
    Camera* main = Camera::main();
    if (!own || !main || main == own) return;
    Transform* t = main->gameObject()->transform();
    own->gameObject()->transform()->SetPositionAndRotation(t->position(), t->rotation());
}

VideoBackground* MarkerTracking::videoBackground() const {
    return _background.get();
}

void MarkerTracking::SetSource(std::unique_ptr<IFrameSource> source) {
    _source = std::move(source);
    _sourceError.clear();
    _frameError.clear();
    // A source that failed to open is kept, but hasSource() stays false and Update skips it.
    if (_source && !_source->IsOpen())
        _sourceError = _source->Error().empty() ? "cannot open " + _source->Description() : _source->Error();
}

bool MarkerTracking::Initialise() {
    if (_tracker) return true;
    std::string why = "no marker detector in this build";
    std::unique_ptr<IMarkerDetector> detector = detectorFactory() ? detectorFactory()(why) : nullptr;
    if (!detector) {
        Log::Error("AR tracker unavailable: " + why, this);
        return false;
    }
    _tracker = std::make_unique<MarkerTracker>(std::move(detector));
    // These fields are copied once; changing them after this does not reach the tracker.
    _tracker->SetLimitedFrames(limitedFrames);
    _tracker->SetHoldSeconds(holdSeconds);
    _tracker->SetVerticalFieldOfView(verticalFieldOfView);
    CameraIntrinsics k;
    double fov = verticalFieldOfView;
    if (ReadCalibration(k)) {
        _tracker->SetIntrinsics(k);
        // The rendered view must match the real lens: a height of 720 with fy 360 gives 2 *
        // atan(1), or 90 degrees.
        fov = 2 * std::atan(k.height * 0.5 / k.fy) * 180 / M_PI;
    }
    EnsureBackground();
    if (Camera* cam = cameraInUse()) cam->fieldOfView = float(fov);
    for (MarkerTarget* target : gameObject()->world()->FindObjectsOfType<MarkerTarget>())
        Register(*target);
    // A source set before Initialise wins over the factory.
    if (!_source && sourceFactory()) SetSource(sourceFactory()());
    if (!_source) _sourceError = "no camera";
    // A missing camera is only a warning: the tracker exists, and a source given later through
    // SetSource is picked up by Update.
    if (!hasSource()) Log::Warning("AR camera unavailable: " + _sourceError, this);
    return true;
}

bool MarkerTracking::ReadCalibration(CameraIntrinsics& out) const {
    // The machine's own camera (a setting) wins over the authored calibration.
    std::string value = Settings::App().GetString(kCalibrationSetting, "");
    std::string from = std::string("setting ") + kCalibrationSetting;
    if (value.empty()) {
        if (calibrationFile.empty()) return false;
        value = calibrationFile[0] == '/' ? calibrationFile
                                          : gameObject()->world()->assets().root() + "/" + calibrationFile;
        from = calibrationFile;
    }
    std::string error;
    if (CameraIntrinsics::FromSetting(value, out, &error)) {
        Log::Info("AR camera calibration from " + from, this);
        return true;
    }
    // A broken setting does not fall back to calibrationFile; both cases end at the field of view.
    Log::Warning("AR calibration " + from + " unusable (" + error + "); using the field of view", this);
    return false;
}

void MarkerTracking::Register(MarkerTarget& target) {
    if (!_tracker) return;
    // A known id gives back its existing record, state and filter included, and the target
    // registered last becomes its handler.
    TrackerRecord& r = _tracker->AddMarker(target.markerId, target.printedSize);
    r.handler = &target;
    target._record = &r;
}

void MarkerTracking::Update() {
    // Frames are only read while the AR view is on.
    Camera* cam = cameraInUse();
    if (_tracker && hasSource() && cam && cam->gameObject()->activeInHierarchy()) ProcessNextFrame();
}

void MarkerTracking::ProcessNextFrame() {
    if (!_tracker || !_source) return;
    // State handlers run inside Step, so they see the camera where the previous frame left it.
    if (!_tracker->Step(*_source, _frame)) {
        // Said once per reason, not every frame the source stays dry.
        std::string why = _source->Error();
        if (!why.empty() && why != _frameError) Log::Warning("AR camera: " + why, this);
        _frameError = why;
        return;
    }
    _frameError.clear();
    if (VideoBackground* bg = _background.get()) {
        bg->Upload(_frame);
        if (Camera* cam = cameraInUse()) bg->Fit(*cam);
    }
    PlaceCamera();
}

void MarkerTracking::PlaceCamera() {
    for (MarkerTarget* target : gameObject()->world()->FindObjectsOfType<MarkerTarget>()) {
        TrackerRecord* r = target->record();
        // ExtendedTracked counts as found, so the camera holds its place while a marker is briefly
        // covered. The first target that qualifies decides alone; poses are not blended.
        if (!r || !target->drivesCamera || !IsFoundState(r->state)) continue;
        MarkerPose inCamera = ToEngine(r->last.pose);
        Transform* marker = target->gameObject()->transform();
        // The marker's world pose equals the camera's world pose times the marker's pose in the
        // camera, solved here for the camera. With an unrotated marker at the origin, seen
        // unrotated at (0,0,2), the camera lands at (0,0,-2).
        Quaternion camRotation = marker->rotation() * Quaternion::Inverse(inCamera.rotation);
        Vector3 camPosition = marker->position() - camRotation * inCamera.position;
        if (Camera* cam = cameraInUse())
            cam->gameObject()->transform()->SetPositionAndRotation(camPosition, camRotation);
        return;
    }
}

void MarkerTracking::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("camera", camera);
    r.Field("limitedFrames", limitedFrames);
    r.Field("holdSeconds", holdSeconds);
    r.Field("verticalFieldOfView", verticalFieldOfView);
    r.Field("calibrationFile", calibrationFile);
}
