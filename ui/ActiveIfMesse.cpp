/*
 * Compares the target's own active flag with the absence of a current series on each update, and
 * calls SetActive just when they differ.
 */
#include "ui/ActiveIfMesse.h"

#include "data/server/DealerData.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(ActiveIfMesse)

void ActiveIfMesse::Update() {
    GameObject* t = target.get();
    bool want = DealerData::Series::current() == nullptr;
    if (t && t->activeSelf() != want) t->SetActive(want);
}

void ActiveIfMesse::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("target", target);
}
