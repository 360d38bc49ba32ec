#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/ProductSpawner.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIDragScrollView.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWidget.h"

namespace StandardConfigurator::testing {
namespace {

// The room with a product menu on the left of the screen: a vertical list,
// clipped to x 0..200 and y 120..620, of tiles 200 x 100 that spawn wall
// cabinets and scroll the list while the pointer stays over it.
class ProductSpawnerTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        GameObject* root = world.CreateGameObject("UI Root");
        root->AddComponent<UIRoot>();
        world.CreateGameObject("UI Camera", root->transform())->AddComponent<UICamera>();
        GameObject* list = world.CreateGameObject("Menu", root->transform());
        list->transform()->SetPosition({0, 620, 0});
        auto* panel = list->AddComponent<UIPanel>();
        panel->clipping = true;
        panel->clipRect = Rect(0, -500, 200, 500);
        scroll = list->AddComponent<UIScrollView>();
        scroll->movement = UIScrollView::Movement::Vertical;
        scroll->dragEffect = UIScrollView::DragEffect::None;
        for (int i = 0; i < 8; ++i) {
            GameObject* tile = world.CreateGameObject("Tile" + std::to_string(i), list->transform());
            tile->transform()->SetPosition({0, 520.0f - 100 * i, 0});
            auto* w = tile->AddComponent<UIWidget>();
            w->pivot = UIWidget::Pivot::BottomLeft;
            w->SetDimensions(200, 100);
            w->raycastTarget = true;
            tile->AddComponent<UIDragScrollView>();
            auto* spawner = tile->AddComponent<ProductSpawner>();
            spawner->draggable = Template("wall_cabinet")->GetComponent<Draggable>();
            spawners.push_back(spawner);
        }
        world.Tick();
        productsBefore = Product::all.size();
    }
    float ListY() const { return scroll->transform()->position().y; }
    std::vector<Product*> Spawned() const {
        return {Product::all.begin() + static_cast<long>(productsBefore), Product::all.end()};
    }

    UIScrollView* scroll = nullptr;
    std::vector<ProductSpawner*> spawners;
    size_t productsBefore = 0;
};

TEST_F(ProductSpawnerTest, DragOutOfTheMenuSpawnsOneProductThatKeepsBeingDragged) {
    Down({100, 570});  // on the first tile
    MoveTo({100, 610});
    EXPECT_FLOAT_EQ(ListY(), 660);   // the drag within the menu scrolls it...
    EXPECT_TRUE(Spawned().empty());  // ...and spawns nothing

    MoveTo(ScreenOfWall({0, 0}), 1);  // out over the room
    ASSERT_EQ(Spawned().size(), 1u);
    const float listAtSpawn = ListY();
    Product* product = Spawned()[0];
    EXPECT_EQ(product->sourcePrefab.get(), Template("wall_cabinet")->GetComponent<Product>());
    auto* drag = Surf(product);
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->dragging());
    EXPECT_TRUE(drag->spawning);
    EXPECT_TRUE(product->gameObject()->activeSelf());  // shown once the drag placed it
    EXPECT_EQ(product->surfaceCollider()->surface(), wall);

    MoveTo({100, 400});  // back over the menu and out again: no second product
    MoveTo(ScreenOfWall({-1, 0.5f}));
    EXPECT_EQ(Spawned().size(), 1u);
    EXPECT_FLOAT_EQ(ListY(), listAtSpawn);  // the menu no longer scrolls with this drag
    const Vector2 under = WallPointUnder(ScreenOfWall({-1, 0.5f}));
    EXPECT_NEAR(product->surfaceCollider()->localPos().x, under.x, 1e-4);  // taken at the pointer, no grab offset
    EXPECT_NEAR(product->surfaceCollider()->localPos().y, under.y, 1e-4);
    Up();

    EXPECT_EQ(Spawned().size(), 1u);
    EXPECT_FALSE(drag->dragging());
    EXPECT_FALSE(drag->spawning);
    EXPECT_TRUE(product->IsAlive());
    EXPECT_EQ(wall->objects.back().get(), product->surfaceCollider());

    // The next press arms the tile again, and its list scrolls again.
    const float listBefore = ListY();
    ASSERT_LT(listBefore, 670);  // the first tile is still under (100, 570)
    Down({100, 570});
    MoveTo({100, 610});
    EXPECT_FLOAT_EQ(ListY(), listBefore + 40);
    MoveTo(ScreenOfWall({1, -0.5f}));
    Up();
    EXPECT_EQ(Spawned().size(), 2u);
}

// At a software renderer's frame rate a whole drag out of the menu comes
// between two frames, or in two parts around one: the product still lands
// where the release happened. `frameAfter` lists the events (0 the press, the
// moves, the release last) after which a frame runs.
TEST_F(ProductSpawnerTest, ADragOutOfTheMenuBetweenSlowFramesStillPlacesTheProduct) {
    struct Case {
        const char* name;
        std::vector<int> frameAfter;
    };
    const Vector2 from{100, 570}, to = ScreenOfWall({-1, 0.5f});
    constexpr int kMoves = 6;
    const Case cases[] = {
        {"all in one frame", {kMoves + 1}},
        {"press, then the rest", {0, kMoves + 1}},
        {"press and moves, then the release", {kMoves, kMoves + 1}},
        {"a frame in the middle of the moves", {2, kMoves + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Product::all.size();
        for (int event = 0; event <= kMoves + 1; ++event) {
            if (event == 0) {
                Input::SetMousePosition(from);
                Input::SetMouseButton(0, true);
            } else if (event <= kMoves) {
                Input::SetMousePosition(Vector2::Lerp(from, to, static_cast<float>(event) / kMoves));
            } else {
                Input::SetMouseButton(0, false);
            }
            if (std::find(c.frameAfter.begin(), c.frameAfter.end(), event) != c.frameAfter.end()) world.Tick(0.3f);
        }
        for (int i = 0; i < 3; ++i)
            world.Tick(0.001f);
        EXPECT_EQ(Product::all.size(), before + 1);
        if (Product::all.size() != before + 1) continue;
        Product* product = Product::all.back();
        EXPECT_TRUE(product->IsAlive() && product->gameObject()->activeSelf());
        EXPECT_FALSE(Surf(product)->dragging());
        EXPECT_EQ(product->surfaceCollider()->surface(), wall);
        const Vector2 under = WallPointUnder(to);
        EXPECT_NEAR(product->surfaceCollider()->localPos().x, under.x, 1e-3);
        EXPECT_NEAR(product->surfaceCollider()->localPos().y, under.y, 1e-3);
        world.Destroy(product->gameObject());
        world.Tick();
    }
}

TEST_F(ProductSpawnerTest, InvalidFirstDropRemovesTheNewProduct) {
    Product* existing = WallCabinet({0, -0.35f});
    world.Tick();
    const size_t before = Product::all.size();
    Down({100, 470});
    MoveTo(ScreenOfBody(existing));
    ASSERT_EQ(Product::all.size(), before + 1);
    Ref<Product> spawned = Product::all.back();
    EXPECT_TRUE(spawned->surfaceCollider()->CollidesWithAnything());
    Up();
    EXPECT_FALSE(spawned);
    EXPECT_EQ(Product::all.size(), before);
    EXPECT_EQ(wall->objects.size(), 1u);
}

TEST_F(ProductSpawnerTest, SpawnedCloneStartsHidden) {
    spawners[0]->Spawn();
    ASSERT_EQ(Spawned().size(), 1u);
    Product* clone = Spawned()[0];
    EXPECT_FALSE(clone->gameObject()->activeSelf());
    EXPECT_TRUE(clone->draggable()->spawning);
    EXPECT_EQ(clone->surfaceCollider()->surface(), nullptr);
}

}  // namespace
}  // namespace StandardConfigurator::testing
