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
    // Markers found by the tracker but not counting, until it loses them.
    static std::vector<SkarvoMarker*>& ignoredInView();
    enum class Ignored { None, OtherSeries, ThreeDMode, OtherDealer };
    // Why the first marker in view that does not count is ignored now.
    static Ignored WhyIgnoredInView();
    static void SetActiveMarkers(int seriesId);

    void OnTrackableStateChanged(TrackingState previous, TrackingState next) override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    bool ForOtherDealer() const;
    void SeenIgnored(bool found);
    void OnFound();
    void OnLost();
};
