/*
 * Combines a part's price group with its individually listed extra materials, and applies a chosen
 * one to the mesh. Queries ask the price group first and the extras second, with the dealer's
 * exclusions applied to both. On waking, the part takes the first material its price group offers
 * through ChangeMaterial.
 */
#include "catalogue/ProductMaterialInfo.h"

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(ProductMaterialInfo)

namespace {
// Reads the material's key without a null test, so callers check the pointer first.
bool Excluded(const SkarvoMaterial* m) {
    return CatalogueServices::HasMaterialExcludes() && CatalogueServices::IsMaterialExcluded(m->NameKey());
}
}  // namespace

void ProductMaterialInfo::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("ambientOcclusionMap", ambientOcclusionMap);
    r.Field("priceGroup", priceGroup);
    r.Field("extraMaterials", extraMaterials);
}

// Extras are not considered here: a part with only extras keeps the material its renderer already
// has.
void ProductMaterialInfo::Awake() {
    std::vector<SkarvoMaterial*> offered = priceGroup.GetMaterials();
    if (!offered.empty()) ChangeMaterial(offered.front()->material.get());
}

// Looked up on first use and then kept. A failed lookup is tried again on the next call.
MeshRenderer* ProductMaterialInfo::renderer() {
    if (!_renderer) _renderer = gameObject()->GetComponent<MeshRenderer>();
    return _renderer.get();
}

bool ProductMaterialInfo::HasMaterials() {
    if (priceGroup.HasMaterials()) return true;
    for (auto& m : extraMaterials)
        if (m && !Excluded(m.get())) return true;
    return false;
}

// The price group is matched by code, the extras by identity, so another material object with an
// equal id does not match an extra.
bool ProductMaterialInfo::HasMaterial(SkarvoMaterial* hMaterial) {
    if (!hMaterial || Excluded(hMaterial)) return false;
    if (priceGroup.HasMaterial(hMaterial->id)) return true;
    for (auto& m : extraMaterials)
        if (m.get() == hMaterial) return true;
    return false;
}

std::vector<SkarvoMaterial*> ProductMaterialInfo::GetMaterials() {
    std::vector<SkarvoMaterial*> list = priceGroup.GetMaterials();
    // Extra materials honour the dealer's exclusions too: a material the part
    // refuses must not be offered for it.
    for (auto& m : extraMaterials)
        if (m && !Excluded(m.get())) list.push_back(m.get());
    return list;
}

void ProductMaterialInfo::ChangeMaterial(Material* sharedMaterial) {
    MeshRenderer* r = renderer();
    if (!r || !sharedMaterial) return;
    Material* own = r->material();
    own->shader = sharedMaterial->shader;
    own->CopyPropertiesFromMaterial(*sharedMaterial);
    // Has to come after the copy, which could otherwise overwrite the part's map with the shared
    // material's.
    own->SetTexture("_OcclusionMap", ambientOcclusionMap.get());
}
