#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/ui/UIWidget.h"

class Transform;

// Base of the layouts that place their direct children (UIGrid, UITable):
// which children take part and in what order, and when they are laid out.
// The subclasses reflect these fields themselves, among their own, so that
// saved content keeps its field order.
class UILayoutGroup : public Component {
    SKARVO_TYPE(UILayoutGroup, Component)

public:
    enum class Sorting : int32_t { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

    Sorting sorting = Sorting::None;
    UIWidget::Pivot pivot = UIWidget::Pivot::TopLeft;
    bool hideInactive = true;
    bool keepWithinPanel = false;
    Event<> onReposition;

    bool repositionNow = false;

    void Start() override { Reposition(); }
    void LateUpdate() override;

    virtual void Reposition() = 0;
    // The children to lay out, in layout order (inactive ones left out with hideInactive).
    std::vector<Transform*> GetChildList();

protected:
    // Order for Sorting::Custom; the default keeps the child order.
    virtual void SortCustom(std::vector<Transform*>& children) {}
};
