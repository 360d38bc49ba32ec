/*
 * Copies a material's look into the renderer's own material, then puts the mesh's occlusion map
 * back.
 */
#include "catalogue/MaterialSetter.h"

#include "catalogue/SetAOMap.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(MaterialSetter)

void MaterialSetter::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("renderer", renderer);
    r.Field("aOMap", aOMap);
}

void MaterialSetter::SetMaterial(Material* sharedMaterial) {
    MeshRenderer* target = renderer.get();
    if (!target || !sharedMaterial) return;
    Material* own = target->material();
    // The values are written into the renderer's material instead of assigning the shared one,
    // which leaves room for a map of its own.
    own->shader = sharedMaterial->shader;
    own->CopyPropertiesFromMaterial(*sharedMaterial);
    // Without an occlusion setter the copied properties stand as they are.
    if (SetAOMap* ao = aOMap.get()) own->SetTexture("_OcclusionMap", ao->ambientOcclusionMap.get());
}

void MaterialSetter::Reset() {
    renderer = gameObject()->GetComponentInChildren<MeshRenderer>();
    aOMap = gameObject()->GetComponentInChildren<SetAOMap>();
}
