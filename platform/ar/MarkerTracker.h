#pragma once
#include <deque>
#include <memory>

#include "platform/ar/IFrameSource.h"
#include "platform/ar/IMarkerDetector.h"
#include "platform/ar/TrackerRecord.h"

// Follows a set of markers over frames: detection and pose come from the
// detector, the states from how long each marker has been seen or missing.
class MarkerTracker {
public:
    explicit MarkerTracker(std::unique_ptr<IMarkerDetector> detector);

    // Records stay at one address for the tracker's life.
    TrackerRecord& AddMarker(int markerId, double printedSize);
    TrackerRecord* Find(int markerId);
    const std::deque<TrackerRecord>& Records() const { return _records; }

    void SetIntrinsics(const CameraIntrinsics& k) { _intrinsics = k; }
    const CameraIntrinsics& Intrinsics() const { return _intrinsics; }
    // Without intrinsics every frame gets square pixels and this vertical field of view.
    void SetVerticalFieldOfView(double degrees) { _verticalFov = degrees; }
    // Frames a lost marker stays limited before it has no pose.
    void SetLimitedFrames(int frames) { _limitedFrames = frames < 0 ? 0 : frames; }
    int LimitedFrames() const { return _limitedFrames; }
    // How long a marker out of sight keeps its last pose as still found.
    void SetHoldSeconds(double seconds) { _holdSeconds = seconds < 0 ? 0 : seconds; }

    // Runs detection on the frame and updates every record, calling handlers
    // of those whose state changed.
    void ProcessFrame(const ArFrame& frame);
    // Reads one frame from the source and processes it; false when the source gave none.
    bool Step(IFrameSource& source, ArFrame& frame);

    static constexpr int kDefaultLimitedFrames = 5;
    static constexpr double kDefaultHoldSeconds = 0.5;

private:
    void Update(TrackerRecord& record, const MarkerObservation* seen, double time);

    std::unique_ptr<IMarkerDetector> _detector;
    std::deque<TrackerRecord> _records;
    CameraIntrinsics _intrinsics;
    int _limitedFrames = kDefaultLimitedFrames;
    long long _framesProcessed = 0;
    double _holdSeconds = kDefaultHoldSeconds;
    double _verticalFov = CameraIntrinsics::kDefaultVerticalFov;
};
