#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/ui/UIWidget.h"

class Transform;
class UIPanel;

// Lays its direct children out in cells of cellWidth x cellHeight, filling
// rows (Horizontal) or columns (Vertical) of maxPerLine cells (0: one line),
// from the top-left corner at the grid's origin; `pivot` moves the whole
// block so that point of it sits at the origin. Lays out when it starts, on
// Reposition(), and at the end of a frame in which repositionNow was set.
class UIGrid : public Component {
    SKARVO_TYPE(UIGrid, Component)

public:
    enum class Arrangement : int32_t { Horizontal = 0, Vertical = 1 };
    enum class Sorting : int32_t { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

    Arrangement arrangement = Arrangement::Horizontal;
    Sorting sorting = Sorting::None;
    UIWidget::Pivot pivot = UIWidget::Pivot::TopLeft;
    int32_t maxPerLine = 0;
    float cellWidth = 200;
    float cellHeight = 200;
    bool hideInactive = true;
    bool keepWithinPanel = false;
    Event<> onReposition;

    bool repositionNow = false;

    void Reflect(Reflector& r) override;
    void Start() override;
    void LateUpdate() override;

    virtual void Reposition();
    // The children to lay out, in layout order (inactive ones left out with hideInactive).
    std::vector<Transform*> GetChildList();

protected:
    // Order for Sorting::Custom; the default keeps the child order.
    virtual void SortCustom(std::vector<Transform*>& children) {}
};
