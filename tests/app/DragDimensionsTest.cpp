// The gaps either side of a product along its surface: to the nearest
// product in its row, or to the surface's end, in whole centimetres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DragDimensions.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using StandardConfigurator::Surface;
using StandardConfigurator::SurfaceCollider;

namespace {

class DragDimensionsTest : public ::testing::Test {
protected:
    DragDimensionsTest() {
        surface = world.CreateGameObject("Floor")->AddComponent<Surface>();
        surface->size = {3, 2};
    }
    // A footprint `width` wide and 0.4 deep with its middle at (x, y) of the surface.
    SurfaceCollider* Place(float x, float y, float width) {
        auto* c = world.CreateGameObject("Module")->AddComponent<SurfaceCollider>();
        c->floorCollider = Rect(width * 0.5f, 0.2f, width, 0.4f);
        c->SetSurface(surface);
        c->SetPosition({x, y});
        return c;
    }

    World world;
    Surface* surface = nullptr;
};

TEST_F(DragDimensionsTest, GapsRunToTheNearestProductInTheRowOrTheSurfaceEnd) {
    struct Neighbour {
        float x, y, width;
    };
    struct Case {
        const char* name;
        std::vector<Neighbour> others;
        const char* left;
        const char* right;
    };
    // The dragged module is 0.7 m wide in the middle of a 3 m surface.
    const Case cases[] = {
        {"alone", {}, "115 cm", "115 cm"},
        {"a neighbour 20 cm to the left", {{-0.9f, 0, 0.7f}}, "20 cm", "115 cm"},
        {"the nearer of two on the right", {{1.2f, 0, 0.5f}, {0.6f, 0, 0.4f}}, "115 cm", "5 cm"},
        {"one in the row behind is no neighbour", {{-0.9f, 0.6f, 0.7f}}, "115 cm", "115 cm"},
        {"6 mm round to a centimetre", {{0.35f + 0.006f + 0.25f, 0, 0.5f}}, "115 cm", "1 cm"},
        {"4 mm round to none", {{0.35f + 0.004f + 0.25f, 0, 0.5f}}, "115 cm", "0 cm"},
    };
    for (const Case& c : cases) {
        SurfaceCollider* dragged = Place(0, 0, 0.7f);
        std::vector<SurfaceCollider*> placed;
        for (const Neighbour& n : c.others)
            placed.push_back(Place(n.x, n.y, n.width));
        DragDimensions::Gap left, right;
        ASSERT_TRUE(DragDimensions::Measure(*dragged, left, right)) << c.name;
        EXPECT_EQ(left.text, c.left) << c.name;
        EXPECT_EQ(right.text, c.right) << c.name;
        // The ends lie on the surface, either side of the footprint.
        EXPECT_LE(left.to.x, right.from.x) << c.name;
        placed.push_back(dragged);
        for (SurfaceCollider* p : placed) {
            p->SetSurface(nullptr);
            world.DestroyImmediate(p->gameObject());
        }
    }
}

TEST_F(DragDimensionsTest, AProductOnNoSurfaceHasNoGaps) {
    auto* loose = world.CreateGameObject("Module")->AddComponent<SurfaceCollider>();
    DragDimensions::Gap left, right;
    EXPECT_FALSE(DragDimensions::Measure(*loose, left, right));
    EXPECT_FALSE(left.shown);
}

}  // namespace
