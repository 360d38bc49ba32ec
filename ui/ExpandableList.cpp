/*
 * Folds item grids open and shut by fading them, and slides all lists of one parent grid to
 * positions computed from their startPos. Opening or closing first settles the open flags and then
 * rearranges the group, which reads those flags to find the one open list and how far the lists
 * after it must move. When a list's slide ends, its completion handler shows the items if the list
 * is still open. Lists find each other through a static registry, joined in Awake and left in
 * OnDestroy.
 */
#include "ui/ExpandableList.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/TweenAlpha.h"
#include "platform/ui/TweenPosition.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIScrollView.h"

SKARVO_DEFINE_TYPE(ExpandableList)

namespace {
std::vector<ExpandableList*>& Registry() {
    static std::vector<ExpandableList*> lists;
    return lists;
}
// Registers the hook during static initialisation. The registry holds raw pointers, so a world
// reset has to empty it.
const bool g_reset = [] {
    World::AddResetHook([] {
        Registry().clear();
    });
    return true;
}();
}  // namespace

const std::vector<ExpandableList*>& ExpandableList::all() {
    return Registry();
}

void ExpandableList::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("parent", parent);
    r.Field("startPos", startPos);
    r.Field("grid", grid);
    r.Field("extraHeight", extraHeight);
    r.Method("Toggle", &ExpandableList::Toggle);
    r.Method("SetOpen", &ExpandableList::SetOpen);
    r.Method("Open", &ExpandableList::Open);
    r.Method("Close", &ExpandableList::Close);
}

void ExpandableList::Awake() {
    if (Transform* up = transform()->parent()) _scrollView = up->gameObject()->GetComponentInParent<UIScrollView>();
    Registry().push_back(this);
    if (UIGrid* g = grid.get()) g->Reposition();
}

void ExpandableList::OnDestroy() {
    std::erase(Registry(), this);
}

void ExpandableList::Start() {
    // Exactly (0, 0) counts as "not set", and the current position is taken instead.
    if (startPos.x == 0 && startPos.y == 0) {
        const Vector3& p = transform()->localPosition();
        startPos = {p.x, p.y};
    }
    CollapseSilently();
}

// Folds this list but leaves its neighbours where they are; callers rearrange the group
// afterwards. Without a grid only the flag changes.
void ExpandableList::CollapseSilently() {
    _open = false;
    UIGrid* g = grid.get();
    if (!g) return;
    GameObject* items = g->gameObject();
    TweenAlpha* fade = TweenAlpha::Begin(items, kAnimationTime, 0);
    Ref<GameObject> target = items;
    auto hide = [target] {
        if (GameObject* go = target.get()) go->SetActive(false);
    };
    if (fade && fade->enabled())
        fade->onFinished.AddListener(hide);
    else
        hide();  // inactive objects do not animate: nothing to wait for
}

void ExpandableList::Open() {
    UIGrid* p = parent.get();
    // The other list's flag must be cleared before Rearrange, which takes the first open list it
    // meets as the current one.
    if (ExpandableList* other = GetCurrent(p); other && other != this) other->CollapseSilently();
    _open = true;
    Rearrange(p);
    if (UIScrollView* s = _scrollView.get()) s->SetDragAmount(0, 0);
}

void ExpandableList::Close() {
    CollapseSilently();
    Rearrange(parent.get());
}

void ExpandableList::Toggle() {
    if (_open)
        Close();
    else
        Open();
}

void ExpandableList::SetOpen(bool value) {
    if (value)
        Open();
    else
        Close();
}

ExpandableList* ExpandableList::GetCurrent(UIGrid* p) {
    for (ExpandableList* l : Registry())
        if (l->parent.get() == p && l->_open) return l;
    return nullptr;
}

std::vector<ExpandableList*> ExpandableList::GetGroup(UIGrid* p) {
    std::vector<ExpandableList*> out;
    for (ExpandableList* l : Registry())
        if (l->parent.get() == p) out.push_back(l);
    return out;
}

// Only active children count. With 5 active items, 2 per line, cellHeight 40 and extraHeight 20,
// there are (5 + 1) / 2 = 3 lines and the result is 140.
float ExpandableList::OpenHeight(ExpandableList* list) {
    UIGrid* g = list ? list->grid.get() : nullptr;
    if (!g) return list ? list->extraHeight : 0;
    int items = 0;
    Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i)
        items += t->GetChild(i)->gameObject()->activeSelf();
    // Rows, not items, when the grid fills lines of several cells.
    int lines = items;
    if (g->arrangement == UIGrid::Arrangement::Horizontal && g->maxPerLine > 1)
        lines = (items + g->maxPerLine - 1) / g->maxPerLine;
    return g->cellHeight * static_cast<float>(lines) + list->extraHeight;
}

void ExpandableList::Rearrange(UIGrid* p) {
    ExpandableList* current = GetCurrent(p);
    const int k = current ? current->transform()->GetSiblingIndex() : 0;
    const float shift = current ? OpenHeight(current) : 0;
    for (ExpandableList* l : GetGroup(p)) {
        Vector3 target(l->startPos.x, l->startPos.y, l->transform()->localPosition().z);
        // With the open list at sibling index 1 and a shift of 140, a list at index 2 with
        // startPos.y -80 goes to -220, while indices 0 and 1 go to their startPos. With none open
        // the shift is 0.
        if (l->transform()->GetSiblingIndex() > k) target.y -= shift;
        TweenPosition* move = TweenPosition::Begin(l->gameObject(), kAnimationTime, target);
        Ref<ExpandableList> self = l;
        auto finish = [self] {
            if (ExpandableList* list = self.get()) list->OnPositionReached();
        };
        if (move && move->enabled())
            move->onFinished.AddListener(finish);
        else
            finish();
    }
}

// Runs for each list of the group after a rearrange. The flag is read at the end of the slide, so
// a list closed meanwhile stays hidden.
void ExpandableList::OnPositionReached() {
    if (_open)
        if (UIGrid* g = grid.get()) {
            g->gameObject()->SetActive(true);
            TweenAlpha::Begin(g->gameObject(), kAnimationTime, 1);  // drops the pending hide
        }
    if (onTweenFinished) onTweenFinished();
}
