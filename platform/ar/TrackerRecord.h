#pragma once
#include <functional>

#include "platform/ar/MarkerObservation.h"
#include "platform/ar/PoseFilter.h"
#include "platform/ar/TrackingState.h"

// Gets told when a marker's tracking state changes.
class ITrackableEventHandler {
public:
    virtual ~ITrackableEventHandler() = default;
    virtual void OnTrackableStateChanged(TrackingState previous, TrackingState next) = 0;
};

// The tracker's record of one marker it looks for.
struct TrackerRecord {
    int markerId = -1;
    double printedSize = 0;  // edge length in metres
    TrackingState state = TrackingState::NoPose;
    MarkerObservation last;  // the last observation with a pose, its pose the filtered one
    PoseFilter filter;
    int framesLost = 0;
    double lastSeen = 0;  // frame time of the last sighting, seconds
    ITrackableEventHandler* handler = nullptr;
};
