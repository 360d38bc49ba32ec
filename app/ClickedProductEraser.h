#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class SkarvoProduct;

// Stands in for the product inspector: remembers the product last clicked and
// erases it on Ctrl+Delete (the game's erase shortcut), unless it is locked to
// the product it hangs on. Leaves both slots alone when something else filled them.
// Escape or a click on empty space clears the selection.
class ClickedProductEraser : public Component {
    SKARVO_TYPE(ClickedProductEraser, Component)

public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    SkarvoProduct* selected() const { return _selected.get(); }
    void Select(SkarvoProduct* product) { _selected = product; }
    // Erases the selected product as one undo step; false when there is none or it is locked.
    bool EraseSelected();

private:
    Ref<SkarvoProduct> _selected;
    bool _ownsInspect = false;
    bool _ownsErase = false;
    int _escapeHandler = 0;
    int _clickNothing = 0;
};
