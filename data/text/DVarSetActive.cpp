/*
 * Sets the target's active state from the boolean under the key; UpdateActive does so on request,
 * once Verify passes.
 */
#include "data/text/DVarSetActive.h"

#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(DVarSetActive)

void DVarSetActive::UpdateActive() {
    if (Verify()) Apply();
}

// The target's own flag as fallback keeps its state.
void DVarSetActive::Apply() { target->SetActive(DVar::GetBool(key, target->activeSelf())); }

void DVarSetActive::Reflect(Reflector& r) {
    DVarBinder::Reflect(r);
    r.Field("target", target);
    r.Method("UpdateActive", &DVarSetActive::UpdateActive);
}
