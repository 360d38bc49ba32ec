#pragma once
#include <cstdint>

#include "core/SnapPoint.h"
#include "platform/scene/GameObject.h"

// A snap point of a furniture product: a stable id that scene snapshots use
// to reattach products, how its start product counts in the owner's price,
// and an optional object shown exactly while the point is occupied.
class SkarvoSnapPoint : public StandardConfigurator::SnapPoint {
    SKARVO_TYPE(SkarvoSnapPoint, SnapPoint)

public:
    enum class IncludedSetting : int32_t { ParentMaterial = 0, OriginalMaterial = 1, Never = 2, Always = 3 };

    int32_t id = -1;
    IncludedSetting includedSetting = IncludedSetting::ParentMaterial;
    Ref<GameObject> activateWhenOccupied;

    void Reflect(Reflector& r) override;
    void Update() override;
};
