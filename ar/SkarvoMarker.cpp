/*
 * Keeps the list of markers and the list of those being tracked, and turns tracker events into
 * showing or hiding furniture. Awake lists a marker, Start subscribes it to its target, and
 * SetActiveMarkers decides which ones count. A state change then passes the active and dealer
 * checks before OnFound or OnLost runs.
 */
#include "ar/SkarvoMarker.h"

#include <algorithm>

#include "data/server/Dealer.h"
#include "platform/ar/MarkerTarget.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(SkarvoMarker)

namespace {
// The comma expression registers the hook and yields true. The lists hold plain pointers, so they
// are emptied with the world whose markers they point to.
const bool g_resetHook = (World::AddResetHook([] {
                              SkarvoMarker::all().clear();
                              SkarvoMarker::currentTracked().clear();
                          }),
                          true);

void Remove(std::vector<SkarvoMarker*>& list, SkarvoMarker* m) {
    list.erase(std::remove(list.begin(), list.end(), m), list.end());
}
}  // namespace

std::vector<SkarvoMarker*>& SkarvoMarker::all() {
    static std::vector<SkarvoMarker*> list;
    return list;
}

std::vector<SkarvoMarker*>& SkarvoMarker::currentTracked() {
    static std::vector<SkarvoMarker*> list;
    return list;
}

void SkarvoMarker::Awake() {
    all().push_back(this);
}

void SkarvoMarker::Start() {
    MarkerTarget* target = gameObject()->GetComponent<MarkerTarget>();
    trackerRecord = target;
    if (target) target->AddHandler(this);
}

void SkarvoMarker::OnDestroy() {
    // Markers normally live for the whole run; a destroyed one must not stay listed.
    if (MarkerTarget* target = trackerRecord.get()) target->RemoveHandler(this);
    Remove(all(), this);
    Remove(currentTracked(), this);
}

// A marker with seriesID {3, 7} is active for 7 and inactive for 5. One with an empty list is
// active for -1 alone. The choice covers markers listed at the time of the call; one that wakes
// later stays inactive until the next call.
void SkarvoMarker::SetActiveMarkers(int seriesId) {
    for (SkarvoMarker* m : all()) {
        bool listed = std::find(m->seriesID.begin(), m->seriesID.end(), seriesId) != m->seriesID.end();
        m->active = (seriesId == -1 && m->seriesID.empty()) || listed;
        // Keeps a marker that does not count from moving the camera.
        if (MarkerTarget* target = m->trackerRecord.get()) target->drivesCamera = m->active;
    }
}

void SkarvoMarker::OnTrackableStateChanged(TrackingState previous, TrackingState next) {
    // Detected to tracked, or limited to no pose, is no new event: found stays found, lost stays lost.
    if (IsFoundState(previous) == IsFoundState(next)) return;
    const std::string& name = gameObject()->name;
    if (!active) {
        Log::Info("Found/lost tracker " + name + " but ignored because it was inactive", this);
        return;
    }
    if (!dealer.empty()) {
        Dealer* d = Dealer::instance();
        // With no dealer present, a marker printed for one is ignored as well.
        if (!d || d->email() != dealer) {
            Log::Info("Found/lost tracker " + name + " but ignored because incorrect dealer", this);
            return;
        }
    }
    if (IsFoundState(next)) {
        Log::Info("Found tracker " + name, this);
        OnFound();
    } else {
        Log::Info("Lost tracker " + name, this);
        OnLost();
    }
}

void SkarvoMarker::OnFound() {
    auto& tracked = currentTracked();
    // isTrackingAnything relies on this list, so a marker is entered once at most.
    if (std::find(tracked.begin(), tracked.end(), this) == tracked.end()) tracked.push_back(this);
    for (auto& t : enableTargets)
        if (GameObject* go = t.get()) go->SetActive(true);
}

void SkarvoMarker::OnLost() {
    Remove(currentTracked(), this);
    for (auto& t : enableTargets)
        if (GameObject* go = t.get()) go->SetActive(false);
}

void SkarvoMarker::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("dealer", dealer);
    r.Field("seriesID", seriesID);
    r.Field("enableTargets", enableTargets);
}
