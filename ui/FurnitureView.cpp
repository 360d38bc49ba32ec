/*
 * Works out which rectangle of the screen the shown panels leave free and hands it to the room
 * camera. The rectangle starts as the whole screen and each panel in turn cuts one side off what
 * the earlier ones left, so the order of keepClearOf can change the result.
 */
#include "ui/FurnitureView.h"

#include <algorithm>

#include "core/ZarnCamera.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "ui/ProductScreenRect.h"

SKARVO_DEFINE_TYPE(FurnitureView)

void FurnitureView::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("keepClearOf", keepClearOf);
    r.Field("margin", margin);
    r.Method("ShowFurniture", &FurnitureView::ShowFurniture);
}

Rect FurnitureView::FreeView() const {
    float left = 0, bottom = 0;
    float right = static_cast<float>(Screen::width()), top = static_cast<float>(Screen::height());
    for (const Ref<UIWidget>& panel : keepClearOf) {
        Rect area;
        if (!ProductScreenRect::Shown(panel.get(), area)) continue;
        // A panel that lies outside the remaining rectangle, or only touches its edge, takes
        // nothing from it.
        if (area.xMax() <= left || area.xMin() >= right || area.yMax() <= bottom || area.yMin() >= top) continue;
        // Cut off the side of the panel that leaves the most room.
        const float width = right - left, height = top - bottom;
        // Each value is the area left after that cut. In a 1000 x 600 view, a full-height panel
        // from x 0 to 200 gives 800 * 600 = 480000 for the left cut and 0 for the others, so left
        // becomes 200.
        const float keepLeftCut = (right - area.xMax()) * height, keepRightCut = (area.xMin() - left) * height;
        const float keepBottomCut = (top - area.yMax()) * width, keepTopCut = (area.yMin() - bottom) * width;
        const float best = std::max({keepLeftCut, keepRightCut, keepBottomCut, keepTopCut});
        if (best == keepLeftCut)
            left = area.xMax();
        else if (best == keepRightCut)
            right = area.xMin();
        else if (best == keepBottomCut)
            bottom = area.yMax();
        else
            top = area.yMin();
    }
    // The margin takes at most a quarter of the shorter side: a free strip 40 wide gets 10 instead
    // of 16 and keeps 20.
    const float m = std::min(margin, std::min(right - left, top - bottom) * 0.25f);
    // When panels cover everything, right can fall to left or below it; the max then gives a size
    // of zero instead of a negative one.
    return Rect::MinMaxRect(left + m, bottom + m, std::max(left + m, right - m), std::max(bottom + m, top - m));
}

void FurnitureView::ShowFurniture() {
    if (auto* camera = StandardConfigurator::ZarnCamera::instance) camera->ShowFurniture(FreeView());
}
