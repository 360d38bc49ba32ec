/*
 * Arranges child objects in a grid whose columns and rows take the size of their largest member.
 * Reposition collects the children, hands them to RepositionVariableSize, then fits the result to
 * the panel and tells listeners. The layout needs two passes, because no cell can be placed until
 * every child of its column and row has been measured. A last step shifts the finished block to
 * its pivot.
 */
#include "platform/ui/UITable.h"

#include <algorithm>

#include "platform/math/Bounds.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"

SKARVO_DEFINE_TYPE(UITable)

void UITable::Reflect(Reflector& r) {
    UILayoutGroup::Reflect(r);
    r.Field("columns", columns);
    r.Field("direction", direction);
    r.Field("sorting", sorting);
    r.Field("pivot", pivot);
    r.Field("cellAlignment", cellAlignment);
    r.Field("hideInactive", hideInactive);
    r.Field("keepWithinPanel", keepWithinPanel);
    r.Field("padding", padding);
    r.Field("onReposition", onReposition);
    r.Method("Reposition", &UITable::Reposition);
}

void UITable::Init() {
    _initDone = true;
    _panel = gameObject()->GetComponentInParent<UIPanel>();
}

void UITable::Start() {
    if (!_initDone) Init();
    Reposition();
}

void UITable::Reposition() {
    // While the table is inactive the panel lookup is put off, but the children are still laid
    // out; a later call or Start finds the panel.
    if (!_initDone && gameObject()->activeInHierarchy()) Init();
    // Cleared before the work, so a request made by an onReposition listener is not lost.
    repositionNow = false;
    std::vector<Transform*> list = GetChildList();
    if (!list.empty()) RepositionVariableSize(list);
    if (keepWithinPanel && _panel) {
        _panel->ConstrainTargetToBounds(transform());
        if (auto* sv = _panel->gameObject()->GetComponent<UIScrollView>()) sv->UpdateScrollbars(true);
    }
    onReposition.Invoke();
}

namespace {
Bounds EmptyAtOrigin() { return Bounds(); }

void Grow(Bounds& box, const Bounds& b) {
    box.Encapsulate(b.min());
    box.Encapsulate(b.max());
}
}  // namespace

void UITable::RepositionVariableSize(const std::vector<Transform*>& children) {
    int count = static_cast<int>(children.size());
    int cols = columns > 0 ? columns : count;
    // The extra row holds a partly filled last one: 7 children in 3 columns give 7 / 3 + 1 = 3
    // rows. With 6 children the third row simply stays unused.
    int rows = columns > 0 ? count / columns + 1 : 1;
    std::vector<Bounds> cells(count), colBoxes(cols, EmptyAtOrigin()), rowBoxes(rows, EmptyAtOrigin());

    for (int i = 0, x = 0, y = 0; i < count; ++i) {
        Transform* t = children[i];
        Bounds b = UIMath::CalculateRelativeWidgetBounds(t, !hideInactive);
        Vector3 s = t->localScale();
        // The bounds are multiplied by the child's own scale so that they can be compared with its
        // siblings' and added to its local position.
        b.SetMinMax(Vector3::Scale(b.min(), s), Vector3::Scale(b.max(), s));
        cells[i] = b;
        Grow(colBoxes[x], b);
        Grow(rowBoxes[y], b);
        if (++x >= cols && columns > 0) {
            x = 0;
            ++y;
        }
    }

    Vector2 po = UIMath::PivotOffset(cellAlignment);
    float xOffset = 0, yOffset = 0;
    for (int i = 0, x = 0, y = 0; i < count; ++i) {
        Transform* t = children[i];
        const Bounds& b = cells[i];
        const Bounds& cb = colBoxes[x];
        const Bounds& rb = rowBoxes[y];
        Vector3 pos = t->localPosition();
        // Puts the child's left edge at xOffset wherever its origin lies: bounds from -20 to 30
        // have centre 5 and extent 25, so the position becomes xOffset + 20.
        pos.x = xOffset + b.extents.x - b.center.x;
        // The size difference is zero or negative, so subtracting it moves the child right into
        // the free room. A child 50 wide in a column of 80, with po.x 0.5 and padding 4, moves by
        // 15 + 4 = 19.
        pos.x -= Mathf::LerpUnclamped(0, b.size().x - cb.size().x, po.x) - padding.x;
        if (direction == Direction::Down) {
            pos.y = -yOffset - b.extents.y - b.center.y;
            // Here the top edge starts at -yOffset, so po.y = 1 leaves the child at the top of its
            // row and po.y = 0 lowers it by the whole free height.
            pos.y += Mathf::LerpUnclamped(b.size().y - rb.size().y, 0, po.y) - padding.y;
        } else {
            pos.y = yOffset + b.extents.y - b.center.y;
            pos.y -= Mathf::LerpUnclamped(0, b.size().y - rb.size().y, po.y) - padding.y;
        }
        t->SetLocalPosition(pos);
        if (++x >= cols && columns > 0) {
            x = 0;
            ++y;
            xOffset = 0;
            yOffset += rb.size().y + padding.y * 2;
        } else {
            xOffset += cb.size().x + padding.x * 2;
        }
    }

    if (pivot != UIWidget::Pivot::TopLeft) {
        Vector2 qo = UIMath::PivotOffset(pivot);
        // Measured again because the children have just moved. The shift below goes to every
        // direct child, including those left out of the list, so they keep their place relative to
        // the block.
        Bounds whole = UIMath::CalculateRelativeWidgetBounds(transform(), !hideInactive);
        float fx = Mathf::LerpUnclamped(0, whole.size().x, qo.x);
        float fy = Mathf::LerpUnclamped(-whole.size().y, 0, qo.y);
        for (Transform* child : transform()->children()) {
            Vector3 p = child->localPosition();
            child->SetLocalPosition({p.x - fx, p.y - fy, p.z});
        }
    }
}
