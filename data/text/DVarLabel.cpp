/*
 * Puts the table's text for the key on the label, then invokes onTextChanged; LoadText does this
 * on request, once Verify passes.
 */
#include "data/text/DVarLabel.h"

#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UILabel.h"

SKARVO_DEFINE_TYPE(DVarLabel)

void DVarLabel::LoadText() {
    if (Verify()) Apply();
}

void DVarLabel::Apply() {
    // The label's own text is the fallback, so onTextChanged fires even when nothing changes.
    label->SetText(DVar::GetString(key, label->text()));
    onTextChanged.Invoke();
}

void DVarLabel::Reset() {
    if (gameObject()) label = gameObject()->GetComponent<UILabel>();
}

void DVarLabel::Reflect(Reflector& r) {
    DVarBinder::Reflect(r);
    r.Field("label", label);
    r.Field("onTextChanged", onTextChanged);
    r.Method("LoadText", &DVarLabel::LoadText);
}
