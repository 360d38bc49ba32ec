/*
 * Adds three reflected settings to the base snap point and keeps an optional object's active state
 * equal to the point's occupancy.
 */
#include "catalogue/SkarvoSnapPoint.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(SkarvoSnapPoint)

void SkarvoSnapPoint::Reflect(Reflector& r) {
    SnapPoint::Reflect(r);
    r.Field("id", id);
    r.Field("includedSetting", includedSetting);
    r.Field("activateWhenOccupied", activateWhenOccupied);
}

void SkarvoSnapPoint::Update() {
    SnapPoint::Update();
    GameObject* shown = activateWhenOccupied.get();
    // Compared first, so SetActive runs on a change of occupancy and not on each update.
    if (shown && shown->activeSelf() != occupied()) shown->SetActive(occupied());
}
