/*
 * Turns frames into a state and a smoothed pose per marker. ProcessFrame runs the detector once,
 * then updates every record, with its observation or with null when the marker was not seen, so
 * losses are counted too. Handlers run inside that loop.
 */
#include "platform/ar/MarkerTracker.h"

MarkerTracker::MarkerTracker(std::unique_ptr<IMarkerDetector> detector) : _detector(std::move(detector)) {
}

TrackerRecord& MarkerTracker::AddMarker(int markerId, double printedSize) {
    if (TrackerRecord* r = Find(markerId)) {
        r->printedSize = printedSize;
        return *r;
    }
    // Growing a deque at its end leaves references to its elements valid, so the pointers that
    // targets hold stay good as markers are added.
    TrackerRecord& r = _records.emplace_back();
    r.markerId = markerId;
    r.printedSize = printedSize;
    return r;
}

TrackerRecord* MarkerTracker::Find(int markerId) {
    for (auto& r : _records)
        if (r.markerId == markerId) return &r;
    return nullptr;
}

void MarkerTracker::ProcessFrame(const ArFrame& frame) {
    std::vector<MarkerObservation> seen;
    if (_detector && !frame.Empty()) {
        CameraIntrinsics k = _intrinsics.Valid()
                                 ? _intrinsics.ScaledTo(frame.width, frame.height)
                                 : CameraIntrinsics::FromFieldOfView(frame.width, frame.height, _verticalFov);
        seen = _detector->Detect(frame, k, [this](int id) {
            TrackerRecord* r = Find(id);
            return r ? r->printedSize : 0.0;
        });
    }
    // Frames that carry no time are taken at a camera's usual 30 per second.
    double time = frame.time >= 0 ? frame.time : _framesProcessed / 30.0;
    ++_framesProcessed;
    for (auto& record : _records) {
        // A sighting without a pose counts as not seen; of several with the same id, the last one
        // wins.
        const MarkerObservation* match = nullptr;
        for (const auto& o : seen)
            if (o.id == record.markerId && o.hasPose) match = &o;
        Update(record, match, time);
    }
}

bool MarkerTracker::Step(IFrameSource& source, ArFrame& frame) {
    if (!source.Read(frame)) return false;
    ProcessFrame(frame);
    return true;
}

void MarkerTracker::Update(TrackerRecord& record, const MarkerObservation* seen, double time) {
    TrackingState previous = record.state;
    if (seen) {
        record.filter.Add(*seen, time);
        // The corners are this frame's even when the filter dropped the pose as a jump; the
        // filtered pose then stays as it was and the marker still counts as seen.
        record.last = *seen;
        record.last.pose = record.filter.Pose();
        record.framesLost = 0;
        record.state = IsFoundState(previous) ? TrackingState::Tracked : TrackingState::Detected;
        record.lastSeen = time;
    } else if (IsFoundState(previous) && time - record.lastSeen <= _holdSeconds) {
        // A hand passing over the sheet: the furniture stays where it was.
        record.state = TrackingState::ExtendedTracked;
    } else if (IsFoundState(previous)) {
        record.framesLost = 1;
        record.state = _limitedFrames > 0 ? TrackingState::Limited : TrackingState::NoPose;
    } else if (previous == TrackingState::Limited) {
        // With a limit of 5, framesLost runs from 1 to 5 while the marker is limited, and reaching
        // 6 gives NoPose.
        if (++record.framesLost > _limitedFrames) record.state = TrackingState::NoPose;
    }
    if (record.state != previous && record.handler) record.handler->OnTrackableStateChanged(previous, record.state);
}
