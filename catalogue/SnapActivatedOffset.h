#pragma once
#include <utility>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {
class SnapPoint;
}

// Moves its object to `active` while an accessory sits on one of its points, else to `inactive`.
class SnapActivatedOffset : public Component {
    SKARVO_TYPE(SnapActivatedOffset, Component)

public:
    Vector3 inactive;
    Vector3 active;
    std::vector<Ref<StandardConfigurator::SnapPoint>> points;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnDestroy() override;
    void Evaluate();

private:
    std::vector<std::pair<Ref<StandardConfigurator::SnapPoint>, int>> _subscriptions;
};
