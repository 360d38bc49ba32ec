/*
 * Collects on waking the proxies that can block this one, from its children and its direct parent,
 * and later reports whether one of them is occupied.
 */
#include "core/SnapPointProxy.h"

#include "core/SnapPoint.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Log.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(SnapPointProxy)

void SnapPointProxy::Awake() {
    blockedBy.clear();
    for (SnapPointProxy* p : gameObject()->GetComponentsInChildren<SnapPointProxy>())
        if (p != this) blockedBy.push_back(p);
    if (GameObject* parent = gameObject()->parentObject())
        if (auto* above = parent->GetComponent<SnapPointProxy>()) blockedBy.push_back(above);
}

bool SnapPointProxy::IsBlocked() {
    for (auto& ref : blockedBy) {
        SnapPointProxy* p = ref.get();
        if (!p) {
            // A reference that reads null is logged and counts as unoccupied.
            Log::Warning("nullref", this);
            continue;
        }
        if (p->occupied()) return true;
    }
    return false;
}

}  // namespace StandardConfigurator
