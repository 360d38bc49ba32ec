/*
 * Checks where tables, grids, a clipping panel, anchors and aspect ratios place widgets, against
 * pixel results worked out by hand. The layout tests build a layout object, hang fixed-size cells
 * under it, run Reposition or a world tick, then compare the children's boxes or local positions.
 * Y grows upwards, so rows that fill downwards have negative coordinates. Layout properties are
 * set first and take effect in the Reposition or tick that follows. The anchor and aspect tests
 * use bare widgets and read their world rectangle or size instead.
 */
#include "UITestFixture.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UITable.h"

namespace {

class UILayoutTest : public UITest {
protected:
    // A child object holding one top-left-pivoted widget of `size`.
    GameObject* Cell(GameObject* parent, const std::string& name, Vector2 size) {
        // AddWidget places the cell at the world origin, not at its parent, so a cell that the
        // layout skips does not land on an expected position by chance.
        UIWidget* w = AddWidget(name, {0, 0}, size, parent, false);
        // This replaces the bottom-left pivot that AddWidget sets. With a top-left pivot the
        // cell's position is its upper left corner.
        w->pivot = UIWidget::Pivot::TopLeft;
        return w->gameObject();
    }
    // The child's box relative to its layout parent.
    Bounds Box(GameObject* child) {
        return UIMath::CalculateRelativeWidgetBounds(child->transform()->parent(), child->transform());
    }
    template <class L>
    L* Layout(const std::string& name) {
        GameObject* go = world.CreateGameObject(name, root->transform());
        // The layout object sits away from the origin, so a mix-up of world and local coordinates
        // changes the results.
        go->transform()->SetPosition({100, 600, 0});
        return go->AddComponent<L>();
    }
};

TEST_F(UILayoutTest, TableSurroundsEveryCellWithPadding) {
    auto* table = Layout<UITable>("Table");
    table->columns = 1;
    // Padding applies on both sides of a cell, so each row takes 4 + 20 + 4 = 28 pixels. A's top
    // is at -4 and B's at -28 - 4 = -32, while both left edges are at 8.
    table->padding = {8, 4};
    GameObject* a = Cell(table->gameObject(), "A", {50, 20});
    GameObject* b = Cell(table->gameObject(), "B", {50, 20});
    table->Reposition();
    EXPECT_FLOAT_EQ(Box(a).max().y, -4);
    EXPECT_FLOAT_EQ(Box(a).min().x, 8);
    EXPECT_FLOAT_EQ(Box(b).max().y, -32);
    EXPECT_FLOAT_EQ(Box(b).min().x, 8);
}

TEST_F(UILayoutTest, TableColumnsTakeTheWidestCellAndRowsTheTallest) {
    auto* table = Layout<UITable>("Table");
    table->columns = 2;
    GameObject* a = Cell(table->gameObject(), "A", {30, 10});
    GameObject* b = Cell(table->gameObject(), "B", {20, 40});
    GameObject* c = Cell(table->gameObject(), "C", {60, 10});
    GameObject* d = Cell(table->gameObject(), "D", {10, 10});
    table->Reposition();
    // Column 0 is 60 wide (C), row 0 is 40 tall (B).
    EXPECT_EQ(Box(a).min().xy(), Vector2(0, -10));
    // The second column starts where the 60-pixel first one ends. B fills the whole 40-pixel row,
    // so its bottom is at -40, and the next row's 10-pixel cells end at -50.
    EXPECT_EQ(Box(b).min().xy(), Vector2(60, -40));
    EXPECT_EQ(Box(c).min().xy(), Vector2(0, -50));
    EXPECT_EQ(Box(d).min().xy(), Vector2(60, -50));

    // With Up the first row covers 0 to 40 and the second starts at 40. Cells still hang from the
    // top of their row, so A, 10 tall, has its bottom at 40 - 10 = 30.
    table->direction = UITable::Direction::Up;
    table->Reposition();
    EXPECT_EQ(Box(a).min().xy(), Vector2(0, 30));  // top-aligned in its 40-pixel row
    EXPECT_EQ(Box(b).min().xy(), Vector2(60, 0));
    EXPECT_EQ(Box(c).min().xy(), Vector2(0, 40));
}

TEST_F(UILayoutTest, TableSkipsInactiveChildrenWithHideInactive) {
    auto* table = Layout<UITable>("Table");
    table->columns = 1;
    GameObject* a = Cell(table->gameObject(), "A", {50, 20});
    GameObject* hidden = Cell(table->gameObject(), "Hidden", {50, 30});
    GameObject* c = Cell(table->gameObject(), "C", {50, 20});
    hidden->SetActive(false);

    table->hideInactive = true;
    table->Reposition();
    EXPECT_EQ(table->GetChildList().size(), 2u);
    // C follows A directly, at -20. Once the hidden cell counts again, its 30 pixels push C down
    // to -20 - 30 = -50.
    EXPECT_FLOAT_EQ(Box(c).max().y, -20);

    table->hideInactive = false;
    table->Reposition();
    EXPECT_EQ(table->GetChildList().size(), 3u);
    EXPECT_FLOAT_EQ(Box(c).max().y, -50);
    EXPECT_FLOAT_EQ(Box(a).max().y, 0);
}

TEST_F(UILayoutTest, TableLaysOutWhenItStartsAndWhenAsked) {
    auto* table = Layout<UITable>("Table");
    table->columns = 1;
    int repositions = 0;
    // Counts finished layouts, which shows whether a tick did one even when no cell moved.
    table->onReposition.AddListener([&] { ++repositions; });
    Cell(table->gameObject(), "A", {50, 20});
    GameObject* b = Cell(table->gameObject(), "B", {50, 20});
    // No Reposition call is made here: the first tick has to lay the table out by itself, and
    // exactly once.
    world.Tick();
    EXPECT_EQ(repositions, 1);
    EXPECT_FLOAT_EQ(Box(b).max().y, -20);

    Cell(table->gameObject(), "C", {50, 20});
    // The sibling order becomes A, C, B. The next tick must leave the table alone, because changes
    // to the children do not request a layout.
    b->transform()->SetSiblingIndex(2);
    world.Tick();
    EXPECT_EQ(repositions, 1);
    // The request is served by the following tick. B is now third, below two 20-pixel rows, so its
    // top is at -40.
    table->repositionNow = true;
    world.Tick();
    EXPECT_EQ(repositions, 2);
    EXPECT_FLOAT_EQ(Box(b).max().y, -40);
}

TEST_F(UILayoutTest, TablePivotMovesTheWholeBlock) {
    auto* table = Layout<UITable>("Table");
    table->columns = 1;
    // The two cells form a 40 by 40 block, which is shifted until its centre is on the table's
    // origin. It then reaches from (-20, -20) to (20, 20).
    table->pivot = UIWidget::Pivot::Center;
    GameObject* a = Cell(table->gameObject(), "A", {40, 20});
    GameObject* b = Cell(table->gameObject(), "B", {40, 20});
    table->Reposition();
    EXPECT_EQ(Box(a).max().xy(), Vector2(20, 20));
    EXPECT_EQ(Box(b).min().xy(), Vector2(-20, -20));
}

TEST_F(UILayoutTest, GridFillsRowsOfFixedCells) {
    auto* grid = Layout<UIGrid>("Grid");
    grid->cellWidth = 100;
    grid->cellHeight = 30;
    grid->maxPerLine = 2;
    std::vector<GameObject*> items;
    for (int i = 0; i < 5; ++i) items.push_back(Cell(grid->gameObject(), "Item" + std::to_string(i), {10, 10}));
    // The grid leaves this item out without being told to, so items 0, 2, 3 and 4 fill the four
    // places and no gap remains.
    items[1]->SetActive(false);
    grid->Reposition();
    auto pos = [](GameObject* g) { return g->transform()->localPosition().xy(); };
    EXPECT_EQ(pos(items[0]), Vector2(0, 0));
    EXPECT_EQ(pos(items[2]), Vector2(100, 0));
    EXPECT_EQ(pos(items[3]), Vector2(0, -30));
    EXPECT_EQ(pos(items[4]), Vector2(100, -30));

    // Now a line is a column: item 2 goes below item 0, and item 3 starts the second column after
    // two entries.
    grid->arrangement = UIGrid::Arrangement::Vertical;
    grid->Reposition();
    EXPECT_EQ(pos(items[2]), Vector2(0, -30));
    EXPECT_EQ(pos(items[3]), Vector2(100, 0));
}

TEST_F(UILayoutTest, KeepWithinPanelPullsTheLayoutInside) {
    GameObject* panelObject = world.CreateGameObject("Panel", root->transform());
    panelObject->transform()->SetPosition({100, 600, 0});
    auto* panel = panelObject->AddComponent<UIPanel>();
    panel->clipping = true;
    // Rect takes x, y, width and height, so the visible area runs from 0 to 200 across and from
    // -100 to 0 down from the panel's origin.
    panel->clipRect = Rect(0, -100, 200, 100);
    GameObject* go = world.CreateGameObject("Table", panelObject->transform());
    go->transform()->SetLocalPosition({150, 0, 0});  // sticks out on the right
    auto* table = go->AddComponent<UITable>();
    table->keepWithinPanel = true;
    Cell(go, "A", {80, 20});
    table->Reposition();
    // The 80-pixel cell would end at 150 + 80 = 230, which is 30 past the edge, so the table moves
    // left to 120.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 120);
}

TEST_F(UILayoutTest, AnchoredSidesFollowTheirTarget) {
    UIWidget* frame = AddWidget("Frame", {100, 100}, {400, 300}, nullptr, false);
    UIWidget* inner = AddWidget("Inner", {0, 0}, {10, 10}, nullptr, false);
    inner->pivot = UIWidget::Pivot::Center;
    // An anchor holds a target, a fraction of the target's size and a pixel offset. The frame
    // spans 100 to 500 across, so the left side is 100 + 10 = 110 and the right side 500 - 10 =
    // 490, a width of 380. The top, at half of 300, is 250, which gives a height of 130 above 120.
    inner->leftAnchor = {frame->transform(), 0, 10};
    inner->rightAnchor = {frame->transform(), 1, -10};
    inner->bottomAnchor = {frame->transform(), 0, 20};
    inner->topAnchor = {frame->transform(), 0.5f, 0};
    inner->UpdateAnchors();
    EXPECT_EQ(inner->worldRect(), Rect(110, 120, 380, 130));

    // Anchors follow every frame; detached, the widget stays where it is.
    frame->SetDimensions(200, 100);
    world.Tick();
    // The frame now ends at 300 by 200, so the right side is 290 and the top is 100 + 50 = 150.
    // That leaves 180 by 30.
    EXPECT_EQ(inner->worldRect(), Rect(110, 120, 180, 30));
    inner->SetAnchor(nullptr);
    EXPECT_FALSE(inner->isAnchored());
    frame->SetDimensions(400, 300);
    world.Tick();
    EXPECT_EQ(inner->worldRect(), Rect(110, 120, 180, 30));

    // Anchoring to a target keeps the current rectangle.
    inner->SetAnchor(frame->transform());
    inner->UpdateAnchors();
    EXPECT_EQ(inner->worldRect(), Rect(110, 120, 180, 30));
}

TEST_F(UILayoutTest, AspectRatioTiesTheSides) {
    UIWidget* w = AddWidget("Picture", {0, 0}, {100, 100}, nullptr, false);
    w->aspectRatio = 2;
    w->keepAspectRatio = UIWidget::AspectRatioSource::BasedOnWidth;
    w->SetWidth(300);
    // The ratio is width over height: 300 / 2 = 150 here, and 40 * 2 = 80 when the height leads.
    EXPECT_EQ(w->height(), 150);
    w->keepAspectRatio = UIWidget::AspectRatioSource::BasedOnHeight;
    w->SetHeight(40);
    EXPECT_EQ(w->width(), 80);
    w->keepAspectRatio = UIWidget::AspectRatioSource::Free;
    w->SetWidth(10);
    // With Free the stored ratio of 2 is ignored, so the height stays at 40 instead of becoming 5.
    EXPECT_EQ(w->height(), 40);
}

}  // namespace
