#pragma once
#include <vector>

#include "platform/scene/Asset.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class GameEventListener;

// A named event shared by scene objects: listeners register at run time,
// `forward` lists events raised after this one.
class GameEvent : public Asset {
    SKARVO_TYPE(GameEvent, Asset)

public:
    std::vector<Ref<GameEventListener>> listeners;
    std::vector<Ref<GameEvent>> forward;

    void Reflect(Reflector& r) override;

    // Last registered listener first, so a listener may unregister itself
    // while being called; then the forwarded events in order.
    void Raise();
    void RegisterListener(GameEventListener* listener);
    void UnregisterListener(GameEventListener* listener);

private:
    bool _raising = false;  // stops a forward cycle from recursing forever
};

}  // namespace StandardConfigurator
