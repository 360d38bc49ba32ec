/*
 * Links a scene object to the tracker's record of its marker and passes state changes on to the
 * object's own handlers. A target that wakes before the tracker exists gets no record yet;
 * MarkerTracking::Initialise registers it later.
 */
#include "platform/ar/MarkerTarget.h"

#include <algorithm>

#include "platform/ar/MarkerTracking.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(MarkerTarget)

void MarkerTarget::Awake() {
    if (MarkerTracking* tracking = MarkerTracking::instance()) tracking->Register(*this);
}

void MarkerTarget::OnDestroy() {
    // The record stays in the tracker after this object is gone, so a handler left set would be
    // called on a destroyed target.
    if (_record) _record->handler = nullptr;
    _record = nullptr;
}

void MarkerTarget::AddHandler(ITrackableEventHandler* handler) {
    if (handler && std::find(_handlers.begin(), _handlers.end(), handler) == _handlers.end())
        _handlers.push_back(handler);
}

void MarkerTarget::RemoveHandler(ITrackableEventHandler* handler) {
    _handlers.erase(std::remove(_handlers.begin(), _handlers.end(), handler), _handlers.end());
}

void MarkerTarget::OnTrackableStateChanged(TrackingState previous, TrackingState next) {
    auto handlers = _handlers;  // a handler may remove itself
    for (auto* h : handlers)
        h->OnTrackableStateChanged(previous, next);
}

void MarkerTarget::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("markerId", markerId);
    r.Field("printedSize", printedSize);
    r.Field("boardSquares", boardSquares);
}
