#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class SnapPoint;

// A piece of physical room (a compartment) that occupied snap points claim.
class SnapPointProxy : public Component {
    SKARVO_TYPE(SnapPointProxy, Component)

public:
    Ref<SnapPoint> occupier;

    bool occupied() const { return occupier.get() != nullptr; }
    bool blocked() { return IsBlocked(); }
    void Awake() override;

private:
    bool IsBlocked();
    std::vector<Ref<SnapPointProxy>> blockedBy;
};

}  // namespace StandardConfigurator
