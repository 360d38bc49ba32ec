#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ar/IFrameSource.h"
#include "platform/ar/MarkerTracker.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Camera;
class MarkerTarget;
class VideoBackground;

// The AR tracking package: reads frames from a source while the AR camera is
// active, tracks the scene's MarkerTargets, shows the frame on its video
// background plane (a child of the camera it creates) and moves the camera
// so a found marker's pose matches where its object lies in the world. It
// lives on an object that stays active; `camera` defaults to a Camera on the
// same object.
//
// On every scene load it attaches the AR camera to the scene's main camera
// (same pose); apps that switch cameras themselves remove that handler.
class MarkerTracking : public Component {
    SKARVO_TYPE(MarkerTracking, Component)

public:
    // A factory that gives no detector says why in `error`.
    using DetectorFactory = std::function<std::unique_ptr<IMarkerDetector>(std::string& error)>;
    using SourceFactory = std::function<std::unique_ptr<IFrameSource>()>;

    // Set by the tracker implementation's library and by the app (camera or file).
    static DetectorFactory& detectorFactory();
    static SourceFactory& sourceFactory();

    Ref<Camera> camera;
    int limitedFrames = MarkerTracker::kDefaultLimitedFrames;
    float holdSeconds = float(MarkerTracker::kDefaultHoldSeconds);
    float verticalFieldOfView = float(CameraIntrinsics::kDefaultVerticalFov);
    std::string calibrationFile;  // optional, content-relative or absolute

    // App setting naming this machine's camera calibration (the JSON inline or
    // a file); it wins over `calibrationFile`. Without either, the field of view.
    static constexpr const char* kCalibrationSetting = "arCalibration";

    static MarkerTracking* instance();
    // `camera`, else the Camera on this object.
    Camera* cameraInUse() const;

    bool initialised() const { return _tracker != nullptr; }
    // Creates the tracker and opens the frame source; false (logged) when either is missing.
    bool Initialise();
    bool hasSource() const { return _source && _source->IsOpen(); }
    std::string sourceError() const { return _sourceError; }
    void SetSource(std::unique_ptr<IFrameSource> source);
    MarkerTracker* tracker() { return _tracker.get(); }
    VideoBackground* videoBackground() const;
    const ArFrame& lastFrame() const { return _frame; }

    // Removes the scene-load handler that attaches the AR camera to the main camera.
    bool RemoveAutoAttach(std::string& error);

    void Register(MarkerTarget& target);
    // One frame: read, track, show, move the camera.
    void ProcessNextFrame();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    struct AutoAttach;
    bool ReadCalibration(CameraIntrinsics& out) const;
    void EnsureBackground();
    void PlaceCamera();
    void AttachToMainCamera();

    std::unique_ptr<MarkerTracker> _tracker;
    std::unique_ptr<IFrameSource> _source;
    std::string _sourceError;
    std::string _frameError;  // the source's last reason for giving no frame
    ArFrame _frame;
    Ref<VideoBackground> _background;
};
