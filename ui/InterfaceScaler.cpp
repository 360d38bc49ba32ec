#include "ui/InterfaceScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"

SKARVO_DEFINE_TYPE(InterfaceScaler)

namespace {
int Scaled(int value, float s) {
    return static_cast<int>(std::lround(value * s));
}
}  // namespace

float InterfaceScaler::ScaleFor(int width, int height, float dpi) const {
    float s = dpi > 0 ? dpi / 96.0f : 1.0f;
    if (referenceWidth > 0) s = std::min(s, width / referenceWidth);
    if (referenceHeight > 0) s = std::min(s, height / referenceHeight);
    return std::clamp(s, minScale, maxScale);
}

void InterfaceScaler::Start() {
    Refresh();
}

void InterfaceScaler::Update() {
    Refresh();
}

void InterfaceScaler::Refresh() {
    float s = ScaleFor(Screen::width(), Screen::height(), Screen::dpi());
    if (std::fabs(s - _applied) < 0.01f) return;
    Apply(transform(), s, true);
    _applied = s;
}

void InterfaceScaler::Apply(Transform* t, float s, bool isRoot) {
    GameObject* go = t->gameObject();
    UIRect* rect = go->GetComponent<UIRect>();
    UIWidget* widget = go->GetComponent<UIWidget>();
    UILabel* label = go->GetComponent<UILabel>();
    UIGrid* grid = go->GetComponent<UIGrid>();
    UIPanel* panel = go->GetComponent<UIPanel>();
    auto [it, fresh] = _base.try_emplace(go->GetInstanceID());
    Base& b = it->second;
    if (fresh) {
        // Objects made after the last change (list copies) already carry that factor.
        float undo = 1.0f / _applied;
        b.position = t->localPosition() * undo;
        if (widget) {
            b.width = Scaled(widget->width(), undo);
            b.height = Scaled(widget->height(), undo);
        }
        if (label) {
            b.fontSize = Scaled(label->fontSize(), undo);
            b.maxWidth = Scaled(label->maxWidth(), undo);
        }
        if (rect) {
            UIAnchor* a[4] = {&rect->leftAnchor, &rect->rightAnchor, &rect->bottomAnchor, &rect->topAnchor};
            for (int i = 0; i < 4; ++i)
                b.anchors[i] = Scaled(a[i]->absolute, undo);
        }
        if (grid) {
            b.cellWidth = grid->cellWidth * undo;
            b.cellHeight = grid->cellHeight * undo;
        }
        if (panel) {
            Rect c = panel->clipRect;
            b.clip = Rect(c.x * undo, c.y * undo, c.width * undo, c.height * undo);
        }
    }
    if (!isRoot) t->SetLocalPosition(b.position * s);
    if (rect) {
        UIAnchor* a[4] = {&rect->leftAnchor, &rect->rightAnchor, &rect->bottomAnchor, &rect->topAnchor};
        for (int i = 0; i < 4; ++i)
            a[i]->absolute = Scaled(b.anchors[i], s);
    }
    if (widget) widget->SetDimensions(std::max(1, Scaled(b.width, s)), std::max(1, Scaled(b.height, s)));
    if (label) {
        label->SetMaxWidth(Scaled(b.maxWidth, s));
        label->SetFontSize(std::max(1, Scaled(b.fontSize, s)));
    }
    if (grid) {
        grid->cellWidth = b.cellWidth * s;
        grid->cellHeight = b.cellHeight * s;
        grid->repositionNow = true;
    }
    if (panel) panel->clipRect = Rect(b.clip.x * s, b.clip.y * s, b.clip.width * s, b.clip.height * s);
    if (rect && rect->isAnchored()) rect->UpdateAnchors();
    for (Transform* child : t->children())
        Apply(child, s, false);
}

void InterfaceScaler::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("referenceWidth", referenceWidth);
    r.Field("referenceHeight", referenceHeight);
    r.Field("minScale", minScale);
    r.Field("maxScale", maxScale);
}
