#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIDragHandler.h"
#include "platform/ui/IUIPressHandler.h"

class UIDragScrollView;

namespace StandardConfigurator {

class Draggable;

// On a product menu tile: once a drag that began on the tile leaves the
// interface, clones the tile's product template into the room, hidden, and
// hands the ongoing press to the clone, so the same gesture drags the new
// product. At most one clone per press.
class ProductSpawner : public Component, public IUIPressHandler, public IUIDragHandler {
    SKARVO_TYPE(ProductSpawner, Component)

public:
    Ref<Draggable> draggable;  // the draggable of the template to clone
    // Hand the press to every click receiver of the clone, not just its draggable.
    bool notifyChildren = false;

    void Reflect(Reflector& r) override;

    // Virtual operations in slot order (the widget kit's calls forward to them).
    void Awake() override;
    void OnPress(bool isDown) override;
    void OnDrag(Vector2 delta) override { OnDrag(); }
    virtual void Spawn();

protected:
    virtual void OnDrag();

    // The tile's drag-to-scroll forwarder, if any: the menu scrolls until a product is spawned.
    Ref<UIDragScrollView> scrollViewDragger;

private:
    bool spawned = false;
};

}  // namespace StandardConfigurator
