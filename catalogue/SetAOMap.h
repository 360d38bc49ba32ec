#pragma once
#include "platform/render/Texture2D.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

// Gives the mesh on its object its own baked occlusion map when created.
class SetAOMap : public Component {
    SKARVO_TYPE(SetAOMap, Component)

public:
    Ref<Texture2D> ambientOcclusionMap;

    void Reflect(Reflector& r) override;
    void Awake() override;
    // Authoring aid: takes the map of a ProductMaterialInfo on the same object.
    void Reset();
};
