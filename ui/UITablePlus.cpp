#include "ui/UITablePlus.h"

#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"

SKARVO_DEFINE_TYPE(UITablePlus)

void UITablePlus::Reflect(Reflector& r) {
    UITable::Reflect(r);
    r.Field("removeFirstSpace", removeFirstSpace);
}

void UITablePlus::RepositionVariableSize(const std::vector<Transform*>& children) {
    UITable::RepositionVariableSize(children);
    if (!removeFirstSpace) return;
    // One padding toward the origin; the pivot shift depends only on the block's size, so order does not matter.
    float dy = direction == Direction::Down ? padding.y : -padding.y;
    for (Transform* t : children) {
        Vector3 p = t->localPosition();
        t->SetLocalPosition({p.x - padding.x, p.y + dy, p.z});
    }
}
