/*
 * Passes one material on to each listed setter, so a group of meshes changes together.
 */
#include "catalogue/MultiMaterialSetter.h"

#include "catalogue/MaterialSetter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(MultiMaterialSetter)

void MultiMaterialSetter::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("materialSetters", materialSetters);
}

void MultiMaterialSetter::SetMaterials(Material* mat) {
    // Empty references in the list are skipped.
    for (auto& setter : materialSetters)
        if (MaterialSetter* s = setter.get()) s->SetMaterial(mat);
}

void MultiMaterialSetter::Reset() {
    // Cleared first, so collecting again does not list a setter twice.
    materialSetters.clear();
    for (MaterialSetter* s : gameObject()->GetComponentsInChildren<MaterialSetter>(true)) materialSetters.push_back(s);
}
