/*
 * Copies the target's scale on each update; without a target the object keeps its own.
 */
#include "catalogue/CopyScale.h"

#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"

SKARVO_DEFINE_TYPE(CopyScale)

void CopyScale::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("target", target);
}

void CopyScale::Update() {
    if (Transform* t = target.get()) transform()->SetLocalScale(t->localScale());
}
