#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/ui/UIWidget.h"

class Transform;
class UIPanel;

// Lays its direct children out in rows of `columns` cells (0: one row), each
// column as wide and each row as tall as its largest child's widgets, every
// cell surrounded by `padding` on all sides. Rows run down (or up) from the
// table's origin; cellAlignment places a child inside its cell and `pivot`
// moves the whole block so that point of it sits at the origin. Lays out
// when it starts, on Reposition(), and at the end of a frame in which
// repositionNow was set.
class UITable : public Component {
    SKARVO_TYPE(UITable, Component)

public:
    enum class Direction : int32_t { Down = 0, Up = 1 };
    enum class Sorting : int32_t { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

    int32_t columns = 0;
    Direction direction = Direction::Down;
    Sorting sorting = Sorting::None;
    UIWidget::Pivot pivot = UIWidget::Pivot::TopLeft;
    UIWidget::Pivot cellAlignment = UIWidget::Pivot::TopLeft;
    bool hideInactive = true;
    bool keepWithinPanel = false;
    Vector2 padding;
    Event<> onReposition;

    bool repositionNow = false;

    void Reflect(Reflector& r) override;
    void Start() override;
    void LateUpdate() override;

    virtual void Reposition();
    // The children to lay out, in layout order (inactive ones left out with hideInactive).
    std::vector<Transform*> GetChildList();
    // Finds the panel above; runs once, before the first layout.
    virtual void Init();
    bool initDone() const { return _initDone; }
    UIPanel* panel() const { return _panel; }

protected:
    // Places the children in their cells and applies `pivot`.
    virtual void RepositionVariableSize(const std::vector<Transform*>& children);
    // Order for Sorting::Custom; the default keeps the child order.
    virtual void SortCustom(std::vector<Transform*>& children) {}

private:
    bool _initDone = false;
    UIPanel* _panel = nullptr;
};
