/*
 * Writes the occlusion map into the renderer's own material on waking, and does nothing on an
 * object without a renderer.
 */
#include "catalogue/SetAOMap.h"

#include "catalogue/ProductMaterialInfo.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(SetAOMap)

void SetAOMap::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("ambientOcclusionMap", ambientOcclusionMap);
}

void SetAOMap::Awake() {
    if (auto* renderer = gameObject()->GetComponent<MeshRenderer>())
        renderer->material()->SetTexture("_OcclusionMap", ambientOcclusionMap.get());
}

// The current map is left alone when the object has no ProductMaterialInfo; otherwise it is
// replaced, even by an empty one.
void SetAOMap::Reset() {
    if (auto* info = gameObject()->GetComponent<ProductMaterialInfo>()) ambientOcclusionMap = info->ambientOcclusionMap;
}
