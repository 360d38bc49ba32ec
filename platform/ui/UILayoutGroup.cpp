/*
 * Chooses and orders the children that a layout subclass places, and runs a requested layout in
 * LateUpdate.
 */
#include "platform/ui/UILayoutGroup.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

SKARVO_DEFINE_TYPE(UILayoutGroup)

void UILayoutGroup::LateUpdate() {
    // Reposition itself has to clear the flag, as UIGrid does; otherwise the layout would run
    // every frame.
    if (repositionNow) Reposition();
}

std::vector<Transform*> UILayoutGroup::GetChildList() {
    std::vector<Transform*> list;
    for (Transform* child : transform()->children())
        if (!hideInactive || child->gameObject()->activeSelf()) list.push_back(child);
    // Plain string order: "Item10" comes before "Item2".
    auto byName = [](Transform* a, Transform* b) { return a->gameObject()->name < b->gameObject()->name; };
    auto byX = [](Transform* a, Transform* b) { return a->localPosition().x < b->localPosition().x; };
    // The larger y comes first, which gives top to bottom.
    auto byY = [](Transform* a, Transform* b) { return a->localPosition().y > b->localPosition().y; };
    switch (sorting) {
        case Sorting::None: break;
        // The stable sorts keep the child order among equal keys.
        case Sorting::Alphabetic: std::stable_sort(list.begin(), list.end(), byName); break;
        case Sorting::Horizontal: std::stable_sort(list.begin(), list.end(), byX); break;
        case Sorting::Vertical: std::stable_sort(list.begin(), list.end(), byY); break;
        case Sorting::Custom: SortCustom(list); break;
    }
    return list;
}
