#pragma once
#include <vector>

#include "platform/ar/BoardSquare.h"
#include "platform/ar/TrackerRecord.h"
#include "platform/scene/Component.h"

// A printed marker the tracker looks for, on the scene object that stands
// for it: the object's transform is where the marker lies in the world.
class MarkerTarget : public Component, public ITrackableEventHandler {
    SKARVO_TYPE(MarkerTarget, Component)

public:
    int markerId = 0;
    float printedSize = 0.15f;  // metres, black edge to black edge
    // The smaller squares printed on the same sheet; they keep the pose while this one is covered.
    std::vector<BoardSquare> boardSquares;

    // Whether a found pose of this marker may move the AR camera.
    bool drivesCamera = true;

    // The tracker's record; null until the tracker has been initialised.
    TrackerRecord* record() const { return _record; }
    TrackingState state() const { return _record ? _record->state : TrackingState::NoPose; }

    void AddHandler(ITrackableEventHandler* handler);
    void RemoveHandler(ITrackableEventHandler* handler);

    void OnTrackableStateChanged(TrackingState previous, TrackingState next) override;
    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    friend class MarkerTracking;
    TrackerRecord* _record = nullptr;
    std::vector<ITrackableEventHandler*> _handlers;
};
