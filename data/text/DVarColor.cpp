/*
 * Copies the variable's colour to the widget and then raises onColorChanged; UpdateColor repeats
 * this on demand behind the same checks.
 */
#include "data/text/DVarColor.h"

#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIWidget.h"

SKARVO_DEFINE_TYPE(DVarColor)

void DVarColor::UpdateColor() {
    if (Verify()) Apply();
}

void DVarColor::Apply() {
    // The present colour is the fallback, so a missing or unparsable value leaves the widget
    // unchanged.
    target->color = DVar::GetColor(key, target->color);
    onColorChanged.Invoke();
}

void DVarColor::Reset() {
    if (gameObject()) target = gameObject()->GetComponent<UIWidget>();
}

void DVarColor::Reflect(Reflector& r) {
    DVarBinder::Reflect(r);
    r.Field("target", target);
    r.Field("onColorChanged", onColorChanged);
    r.Method("UpdateColor", &DVarColor::UpdateColor);
}
