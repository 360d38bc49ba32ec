#pragma once
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {
class SnapPoint;
}

// Shows its object while an accessory sits on one of its points (or, with
// `inverse`, only while all of them are empty): a side panel that appears
// with a door, a rail hidden behind a plinth.
class SnapActivated : public Component {
    SKARVO_TYPE(SnapActivated, Component)

public:
    bool inverse = false;
    std::vector<Ref<StandardConfigurator::SnapPoint>> points;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnDestroy() override;
    void Evaluate();

private:
    std::vector<std::pair<Ref<StandardConfigurator::SnapPoint>, int>> _subscriptions;
};
