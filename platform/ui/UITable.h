#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/ui/UILayoutGroup.h"

class UIPanel;

// Lays its direct children out in rows of `columns` cells (0: one row), each
// column as wide and each row as tall as its largest child's widgets, every
// cell surrounded by `padding` on all sides. Rows run down (or up) from the
// table's origin; cellAlignment places a child inside its cell and `pivot`
// moves the whole block so that point of it sits at the origin. Lays out
// when it starts, on Reposition(), and at the end of a frame in which
// repositionNow was set.
class UITable : public UILayoutGroup {
    SKARVO_TYPE(UITable, UILayoutGroup)

public:
    enum class Direction : int32_t { Down = 0, Up = 1 };

    int32_t columns = 0;
    Direction direction = Direction::Down;
    UIWidget::Pivot cellAlignment = UIWidget::Pivot::TopLeft;
    Vector2 padding;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Reposition() override;
    // Finds the panel above; runs once, before the first layout.
    virtual void Init();
    bool initDone() const { return _initDone; }
    UIPanel* panel() const { return _panel; }

protected:
    // Places the children in their cells and applies `pivot`.
    virtual void RepositionVariableSize(const std::vector<Transform*>& children);

private:
    bool _initDone = false;
    UIPanel* _panel = nullptr;
};
