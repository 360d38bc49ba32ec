#pragma once
#include <vector>

#include "catalogue/PriceGroup.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Material;
class MeshRenderer;
class SkarvoMaterial;

// Sits on a mesh of a furniture product: which materials this part may have,
// and the part's own baked occlusion map, which survives material changes.
class ProductMaterialInfo : public Component {
    SKARVO_TYPE(ProductMaterialInfo, Component)

public:
    Ref<Texture2D> ambientOcclusionMap;
    PriceGroup priceGroup;
    std::vector<Ref<SkarvoMaterial>> extraMaterials;

    void Reflect(Reflector& r) override;
    void Awake() override;

    MeshRenderer* renderer();
    bool HasMaterials();
    bool HasMaterial(SkarvoMaterial* hMaterial);
    std::vector<SkarvoMaterial*> GetMaterials();
    // Gives the renderer's own material copy the shader and properties of
    // `sharedMaterial`, then puts this part's occlusion map back.
    void ChangeMaterial(Material* sharedMaterial);

private:
    Ref<MeshRenderer> _renderer;
};
