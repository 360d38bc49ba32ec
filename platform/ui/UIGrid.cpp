/*
 * Places the children from GetChildList in one walk over the cells, then shifts them all for the
 * pivot and lets the panel pull the block into its bounds if asked. onReposition comes last, so
 * its listeners see the final positions.
 */
#include "platform/ui/UIGrid.h"

#include <algorithm>

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIPanel.h"

SKARVO_DEFINE_TYPE(UIGrid)

void UIGrid::Reflect(Reflector& r) {
    UILayoutGroup::Reflect(r);
    r.Field("arrangement", arrangement);
    r.Field("sorting", sorting);
    r.Field("pivot", pivot);
    r.Field("maxPerLine", maxPerLine);
    r.Field("cellWidth", cellWidth);
    r.Field("cellHeight", cellHeight);
    r.Field("hideInactive", hideInactive);
    r.Field("keepWithinPanel", keepWithinPanel);
    r.Field("onReposition", onReposition);
    r.Method("Reposition", &UIGrid::Reposition);
}

void UIGrid::Reposition() {
    // Cleared before the work, so a request made by an onReposition listener survives until a
    // later LateUpdate.
    repositionNow = false;
    std::vector<Transform*> list = GetChildList();
    int x = 0, y = 0, maxX = 0, maxY = 0;
    for (Transform* t : list) {
        float z = t->localPosition().z;
        // x counts cells along a line and y counts lines; Vertical swaps their axes. With
        // maxPerLine 3 the fifth child has x = 1, y = 1.
        if (arrangement == Arrangement::Horizontal)
            t->SetLocalPosition({cellWidth * x, -cellHeight * y, z});
        else
            t->SetLocalPosition({cellWidth * y, -cellHeight * x, z});
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
    if (pivot != UIWidget::Pivot::TopLeft && !list.empty()) {
        Vector2 po = UIMath::PivotOffset(pivot);
        // These are the highest indexes, not counts: three columns 200 wide span 400 between their
        // origins, so a centred pivot shifts them by 200.
        int cols = arrangement == Arrangement::Horizontal ? maxX : maxY;
        int rows = arrangement == Arrangement::Horizontal ? maxY : maxX;
        float fx = Mathf::Lerp(0, cols * cellWidth, po.x);
        float fy = Mathf::Lerp(-rows * cellHeight, 0, po.y);
        for (Transform* t : list) {
            Vector3 p = t->localPosition();
            t->SetLocalPosition({p.x - fx, p.y - fy, p.z});
        }
    }
    if (keepWithinPanel)
        if (UIPanel* panel = gameObject()->GetComponentInParent<UIPanel>()) panel->ConstrainTargetToBounds(transform());
    onReposition.Invoke();
}
