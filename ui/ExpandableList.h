#pragma once
#include <functional>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UIGrid;
class UIScrollView;

// One category of a menu: a header and a grid of items that folds open and
// shut. Lists under the same parent grid form an accordion: at most one is
// open, and the lists below it move down to make room, animated.
class ExpandableList : public Component {
    SKARVO_TYPE(ExpandableList, Component)

public:
    static constexpr float kAnimationTime = 0.2f;

    // Every live list, in creation order.
    static const std::vector<ExpandableList*>& all();

    Ref<UIGrid> parent;
    Vector2 startPos;
    Ref<UIGrid> grid;
    float extraHeight = 20;
    std::function<void()> onTweenFinished;

    bool open() const { return _open; }
    UIScrollView* scrollView() const { return _scrollView.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Toggle();
    void SetOpen(bool open);
    void Open();
    void Close();

    static ExpandableList* GetCurrent(UIGrid* parent);
    static std::vector<ExpandableList*> GetGroup(UIGrid* parent);
    static void Rearrange(UIGrid* parent);
    // How far the lists below `list` move while it is open.
    static float OpenHeight(ExpandableList* list);

    void Reflect(Reflector& r) override;

private:
    void CollapseSilently();
    void OnPositionReached();

    bool _open = false;
    Ref<UIScrollView> _scrollView;
};
