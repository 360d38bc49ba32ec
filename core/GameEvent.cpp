/*
 * Raises an event by calling its listeners and then passing the raise on to the events in its
 * forward list, depth first. Listeners join and leave the same list that Raise walks, so the walk
 * has to tolerate changes made by the callbacks.
 */
#include "core/GameEvent.h"

#include <algorithm>

#include "core/GameEventListener.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(GameEvent)

void GameEvent::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("forward", forward);
    r.Method("Raise", &GameEvent::Raise);
}

void GameEvent::Raise() {
    // A listener whose response raises this same event again is stopped here too, not just a
    // forward cycle.
    if (_raising) {
        Log::Warning("GameEvent forwards to itself, not raised again: " + name, this);
        return;
    }
    _raising = true;
    // Walks by index, since a callback may grow or shrink the vector and invalidate iterators.
    // With three listeners i runs 2, 1, 0; if the one at 2 removes itself, 1 and 0 keep their
    // places.
    for (size_t i = listeners.size(); i-- > 0;) {
        if (i >= listeners.size()) continue;  // earlier listeners went away meanwhile
        if (GameEventListener* l = listeners[i].get()) l->OnEventRaised();
    }
    for (auto& f : forward)
        if (GameEvent* e = f.get()) e->Raise();
    _raising = false;
}

void GameEvent::RegisterListener(GameEventListener* listener) { listeners.emplace_back(listener); }

void GameEvent::UnregisterListener(GameEventListener* listener) {
    auto it = std::find_if(listeners.begin(), listeners.end(),
                           [listener](const Ref<GameEventListener>& l) { return l.raw() == listener; });
    // Removes one entry only, so a listener registered twice needs two calls.
    if (it != listeners.end()) listeners.erase(it);
}

}  // namespace StandardConfigurator
