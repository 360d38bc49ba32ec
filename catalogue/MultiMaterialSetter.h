#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Material;
class MaterialSetter;

// Applies one engine material through several material setters.
class MultiMaterialSetter : public Component {
    SKARVO_TYPE(MultiMaterialSetter, Component)

public:
    std::vector<Ref<MaterialSetter>> materialSetters;

    void Reflect(Reflector& r) override;
    void SetMaterials(Material* mat);
    // Authoring aid: every material setter of the object tree, inactive ones included.
    void Reset();
};
