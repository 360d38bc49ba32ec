/*
 * Turns window size, density and form factor into one factor and rewrites the whole subtree when
 * factor or form changes. Start and Update both go through Refresh, which gets the factor from
 * ScaleFor and hands it to Apply. Apply visits parents before children, records an object's base
 * values at first sight, lets Placed overlay the form factor's placement and writes the scaled
 * result to the components. _form has to be set before Apply, because Placed reads it, and
 * _applied after it, because new bases are divided by the old factor.
 */
#include "ui/InterfaceScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UITable.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "ui/FormFactorLayout.h"

SKARVO_DEFINE_TYPE(InterfaceScaler)

namespace {
// Halves round away from zero, so negative anchor offsets mirror positive ones: 5 at 0.5 gives 3,
// -5 gives -3.
int Scaled(int value, float s) {
    return static_cast<int>(std::lround(value * s));
}
}  // namespace

float InterfaceScaler::ScaleFor(int width, int height, float dpi, FormFactor::Kind form) const {
    Vector2 reference{referenceWidth, referenceHeight};
    if (form == FormFactor::Kind::Tablet) reference = tabletReference;
    if (form == FormFactor::Kind::PhonePortrait) reference = phonePortraitReference;
    if (form == FormFactor::Kind::PhoneLandscape) reference = phoneLandscapeReference;
    // Density sets the starting value and the window can only lower it. 1200x750 at 144 dpi on the
    // desktop: 1.5 by density, 1.5 by width, 1.25 by height, so 1.25. A dpi of 0 or less counts as
    // 96.
    float s = dpi > 0 ? dpi / 96.0f : 1.0f;
    if (reference.x > 0) s = std::min(s, width / reference.x);
    if (reference.y > 0) s = std::min(s, height / reference.y);
    // Comes last, so minScale wins over fitting: a width of 320 against 800 gives 0.4 and is
    // raised to 0.5. minScale must not exceed maxScale.
    return std::clamp(s, minScale, maxScale);
}

void InterfaceScaler::Start() {
    Refresh();
}

void InterfaceScaler::Update() {
    Refresh();
}

void InterfaceScaler::Refresh() {
    const FormFactor::Kind form = FormFactor::Current();
    float s = ScaleFor(Screen::width(), Screen::height(), Screen::dpi(), form);
    // Compared with the factor last applied, not last seen, so slow small changes add up until
    // they reach 0.01.
    if (std::fabs(s - _applied) < 0.01f && form == _form) return;
    _form = form;
    Apply(transform(), s, true);
    _applied = s;
}

InterfaceScaler::Base InterfaceScaler::Placed(GameObject* go, const Base& authored) const {
    Base b = authored;
    auto* layout = go->GetComponent<FormFactorLayout>();
    const FormFactorLayout::Placement* p = layout ? layout->For(_form) : nullptr;
    if (!p) return b;
    // Each list counts only at its exact length, else the authored values stay. These eight
    // numbers are relative and absolute pairs for left, right, bottom and top, so entries 2 and 3
    // set the right side.
    if (p->anchors.size() == 8)
        for (int i = 0; i < 4; ++i) {
            b.relative[i] = p->anchors[2 * i];
            b.anchors[i] = static_cast<int>(std::lround(p->anchors[2 * i + 1]));
        }
    if (p->position.size() == 2) b.position = Vector3(p->position[0], p->position[1], b.position.z);
    if (p->size.size() == 2) {
        b.width = static_cast<int>(std::lround(p->size[0]));
        b.height = static_cast<int>(std::lround(p->size[1]));
    }
    if (p->cell.size() == 2) {
        b.cellWidth = p->cell[0];
        b.cellHeight = p->cell[1];
    }
    if (p->clip.size() == 4) b.clip = Rect(p->clip[0], p->clip[1], p->clip[2], p->clip[3]);
    if (p->columns > 0) b.columns = p->columns;
    // 0 is accepted as an overflow value, so a negative one means unset; for columns 0 already
    // does.
    if (p->overflow >= 0) b.overflow = p->overflow;
    return b;
}

void InterfaceScaler::Apply(Transform* t, float s, bool isRoot) {
    GameObject* go = t->gameObject();
    UIRect* rect = go->GetComponent<UIRect>();
    UIWidget* widget = go->GetComponent<UIWidget>();
    UILabel* label = go->GetComponent<UILabel>();
    UIGrid* grid = go->GetComponent<UIGrid>();
    UIPanel* panel = go->GetComponent<UIPanel>();
    UITable* table = go->GetComponent<UITable>();
    // Inserts only for an unseen id; a known object keeps its first record, so scaled values are
    // not read back as a base.
    auto [it, fresh] = _base.try_emplace(go->GetInstanceID());
    Base& authored = it->second;
    if (fresh) {
        Base& b = authored;
        // Objects made after the last change (list copies) already carry that factor.
        float undo = 1.0f / _applied;
        b.position = t->localPosition() * undo;
        if (widget) {
            // A copy made at factor 1.5 with a width of 150 is recorded as 100.
            b.width = Scaled(widget->width(), undo);
            b.height = Scaled(widget->height(), undo);
        }
        if (label) {
            b.fontSize = Scaled(label->fontSize(), undo);
            b.maxWidth = Scaled(label->maxWidth(), undo);
            b.overflow = static_cast<int>(label->overflow());
        }
        if (rect) {
            UIAnchor* a[4] = {&rect->leftAnchor, &rect->rightAnchor, &rect->bottomAnchor, &rect->topAnchor};
            for (int i = 0; i < 4; ++i) {
                b.anchors[i] = Scaled(a[i]->absolute, undo);
                b.relative[i] = a[i]->relative;
            }
        }
        if (grid) {
            b.cellWidth = grid->cellWidth * undo;
            b.cellHeight = grid->cellHeight * undo;
        }
        if (panel) {
            Rect c = panel->clipRect;
            b.clip = Rect(c.x * undo, c.y * undo, c.width * undo, c.height * undo);
        }
        if (table) b.columns = table->columns;
    }
    const Base b = Placed(go, authored);
    // The root keeps its own position; only what hangs below it moves.
    if (!isRoot) t->SetLocalPosition(b.position * s);
    if (rect) {
        UIAnchor* a[4] = {&rect->leftAnchor, &rect->rightAnchor, &rect->bottomAnchor, &rect->topAnchor};
        for (int i = 0; i < 4; ++i) {
            a[i]->absolute = Scaled(b.anchors[i], s);
            a[i]->relative = b.relative[i];
        }
    }
    // Before the size: a label that resizes itself would undo it.
    if (label) label->SetOverflow(static_cast<UILabel::Overflow>(b.overflow));
    // Size and font size stay at 1 or more; the maximum width has no such floor, so 0 remains 0.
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
    // Its rows took other sizes too.
    if (table) {
        table->columns = b.columns;
        table->repositionNow = true;
    }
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
    r.Field("tabletReference", tabletReference);
    r.Field("phonePortraitReference", phonePortraitReference);
    r.Field("phoneLandscapeReference", phoneLandscapeReference);
}
