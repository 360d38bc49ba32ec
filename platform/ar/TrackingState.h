#pragma once

// What the tracker knows about one marker, numbered as the AR view expects.
enum class TrackingState : int {
    NoPose = 0,
    Limited = 1,          // lost for a few frames; the last pose is kept
    Detected = 2,         // seen in this frame for the first time
    Tracked = 3,          // seen in consecutive frames
    ExtendedTracked = 4,  // not found in this frame: the pose held or followed by optical flow
};

inline bool IsFoundState(TrackingState s) {
    return static_cast<int>(s) >= static_cast<int>(TrackingState::Detected);
}
