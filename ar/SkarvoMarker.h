#pragma once
#include <string>
#include <vector>

#include "platform/ar/TrackerRecord.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class GameObject;
class MarkerTarget;

// Decides whether a printed marker counts (the chosen series, the dealer it
// was printed for) and shows its targets while it is tracked.
class SkarvoMarker : public Component, public ITrackableEventHandler {
    SKARVO_TYPE(SkarvoMarker, Component)

public:
    std::string dealer;  // e-mail address; empty: every dealer
    std::vector<int> seriesID;
    std::vector<Ref<GameObject>> enableTargets;
    bool active = false;              // run-time
    Ref<MarkerTarget> trackerRecord;  // run-time

    static std::vector<SkarvoMarker*>& all();
    static std::vector<SkarvoMarker*>& currentTracked();
    static bool isTrackingAnything() { return !currentTracked().empty(); }
    static void SetActiveMarkers(int seriesId);

    void OnTrackableStateChanged(TrackingState previous, TrackingState next) override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void OnFound();
    void OnLost();
};
