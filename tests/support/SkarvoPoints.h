#pragma once
#include <gtest/gtest.h>

#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "platform/scene/GameObject.h"

// Snap points of furniture products by their stable id, as tests name them.
inline SkarvoSnapPoint* PointWithId(StandardConfigurator::Product* carrier, int id) {
    for (StandardConfigurator::SnapPoint* p : carrier->snapPoints())
        if (auto* s = dynamic_cast<SkarvoSnapPoint*>(p); s && s->id == id) return s;
    ADD_FAILURE() << "no snap point " << id << " on " << carrier->gameObject()->name;
    return nullptr;
}

// The furniture product on that point, or nullptr.
inline SkarvoProduct* ProductOnPoint(StandardConfigurator::Product* carrier, int id) {
    StandardConfigurator::SnapPoint* p = PointWithId(carrier, id);
    auto* occ = p ? p->occupier() : nullptr;
    return occ ? dynamic_cast<SkarvoProduct*>(occ->product()) : nullptr;
}
