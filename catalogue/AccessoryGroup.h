#pragma once
#include <vector>

#include "platform/scene/Ref.h"

class Reflector;
class SkarvoProduct;

namespace StandardConfigurator {
class DraggableSnap;
class Product;
class SnapPoint;
class SnapPointProxy;
}  // namespace StandardConfigurator

// A set of accessories switched on and off as one (a pair of legs, a plinth,
// a lighting kit, a set of doors), declared on the product that receives it.
// Applying it places one copy of each accessory template on its own snap
// point of the target, clearing whatever is in the way; applying and
// removing are one undo step each.
class AccessoryGroup {
public:
    struct SetSnap {
        Ref<StandardConfigurator::SnapPoint> point;
        Ref<StandardConfigurator::DraggableSnap> draggable;  // of the accessory's template
        void Reflect(Reflector& r);
    };

    Ref<SkarvoProduct> mainProduct;
    std::vector<SetSnap> setters;
    bool detachable = true;
    bool startOn = false;

    void Reflect(Reflector& r);

    // The product owning the first setter's point.
    StandardConfigurator::Product* target() const;
    bool IsApplied() const;
    bool IsPartOfGroup(const StandardConfigurator::DraggableSnap* draggable) const;
    std::vector<StandardConfigurator::SnapPointProxy*> GetProxies() const;
    // `record` false applies the group without an undo step of its own, for a
    // product being spawned, whose spawn step then takes the accessories in.
    void Attach(bool record = true);
    void Detach();
};
