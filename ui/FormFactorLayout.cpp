/*
 * Keeps the placements of a widget as reflected data and looks one up by comparing its form text
 * with the name of the kind asked for.
 */
#include "ui/FormFactorLayout.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(FormFactorLayout)

void FormFactorLayout::Placement::Reflect(Reflector& r) {
    r.Field("form", form);
    r.Field("anchors", anchors);
    r.Field("position", position);
    r.Field("size", size);
    r.Field("cell", cell);
    r.Field("clip", clip);
    r.Field("columns", columns);
    r.Field("overflow", overflow);
}

const FormFactorLayout::Placement* FormFactorLayout::For(FormFactor::Kind kind) const {
    // The first match wins, so a later placement with the same form is not reached.
    for (const Placement& p : placements)
        if (p.form == FormFactor::Name(kind)) return &p;
    return nullptr;
}

void FormFactorLayout::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("placements", placements);
}
