/*
 * Fades a caption by time alone: a click moves the end time forward, and Update derives the alpha
 * from what remains.
 */
#include "ui/ButtonTooltip.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Time.h"
#include "platform/ui/UILabel.h"

SKARVO_DEFINE_TYPE(ButtonTooltip)

void ButtonTooltip::Awake() {
    if (tooltip) return;
    std::vector<UILabel*> labels;
    gameObject()->GetComponentsInChildren(labels, true);
    if (!labels.empty()) tooltip = labels.front();
}

void ButtonTooltip::Start() {
    if (UILabel* t = tooltip.get()) t->SetAlpha(0);
}

void ButtonTooltip::OnClick() {
    // Holds the moment the fade ends. After a click at 10 it is 12: alpha stays 1 until 11, is 0.5
    // at 11.5 and 0 from 12.
    _lastClick = Time::time() + 2;
}

void ButtonTooltip::Update() {
    if (UILabel* t = tooltip.get()) t->SetAlpha(std::clamp(_lastClick - Time::time(), 0.0f, 1.0f));
}

void ButtonTooltip::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("tooltip", tooltip);
}
