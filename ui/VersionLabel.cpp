/*
 * Sets the version text on start; label() caches the UILabel it finds and searches again while it
 * has none.
 */
#include "ui/VersionLabel.h"

#include "platform/scene/GameObject.h"
#include "platform/system/AppVersion.h"
#include "platform/ui/UILabel.h"

SKARVO_DEFINE_TYPE(VersionLabel)

UILabel* VersionLabel::label() {
    if (!_label) _label = gameObject()->GetComponent<UILabel>();
    return _label.get();
}

void VersionLabel::Start() {
    if (UILabel* l = label()) l->SetText(AppVersion::Get());
}
