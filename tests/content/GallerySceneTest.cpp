// Every stored room the demo catalogue ships opens in the app's own room with
// each product inside it: nothing above the ceiling, under the floor or
// through a wall, where it would be priced but never seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/SkarvoProduct.h"
#include "core/Surface.h"
#include "data/scene/SceneLoader.h"
#include "platform/math/Bounds.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::Surface;

// An unreadable file gives an empty string and no error here, so it would show only in the asserts
// that follow the load.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text goes into the failure message, so a stray product can be located without rerunning the
// test.
std::string Describe(const Bounds& b) {
    char text[160];
    std::snprintf(text, sizeof text, "(%.2f %.2f %.2f)..(%.2f %.2f %.2f)", b.min().x, b.min().y, b.min().z, b.max().x,
                  b.max().y, b.max().z);
    return text;
}

// What the room's own walls and floor span, as the camera takes it.
bool RoomBounds(World& world, Bounds& out) {
    // Returns false and leaves `out` untouched when no room surface is active; the caller must not
    // use the box then.
    bool any = false;
    for (Surface* s : world.FindObjectsOfType<Surface>()) {
        // A surface with a product belongs to furniture; counting it could widen the room to
        // wherever that piece stands.
        if (s->product || !s->isActiveAndEnabled()) continue;
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of i picks the side in x and bit 1 in y. With a size of 4 x 2, i = 1 gives (2,
            // -1) and i = 2 gives (-2, 1).
            Vector3 c = s->LocalToWorld({(i & 1 ? 0.5f : -0.5f) * s->size.x, (i & 2 ? 0.5f : -0.5f) * s->size.y});
            if (!any)
                out = Bounds(c, Vector3::zero());
            else
                out.Encapsulate(c);
            any = true;
        }
    }
    return any;
}

// The product's own shown meshes, not those of what it carries.
bool OwnBounds(Product* p, Bounds& out) {
    // Inactive or meshless renderers are skipped, and false means nothing was left to measure.
    std::vector<MeshRenderer*> renderers;
    p->gameObject()->GetComponentsInChildren(renderers);
    bool any = false;
    for (MeshRenderer* r : renderers) {
        // The nearest product above a renderer owns it, so a shelf parented under a cabinet is
        // measured as the shelf and does not stretch the cabinet's box.
        if (r->gameObject()->GetComponentInParent<Product>() != p || !r->mesh() || !r->isActiveAndEnabled()) continue;
        if (!any)
            out = r->bounds();
        else
            out.Encapsulate(r->bounds());
        any = true;
    }
    return any;
}

bool Inside(const Bounds& room, const Bounds& b) {
    // With a wall at x = 2, a box reaching 2.004 passes and one reaching 2.006 fails.
    constexpr float kSlack = 0.005f;  // a back flush with the wall
    for (int axis = 0; axis < 3; ++axis)
        if (b.min()[axis] < room.min()[axis] - kSlack || b.max()[axis] > room.max()[axis] + kSlack) return false;
    return true;
}

TEST(GallerySceneTest, EveryShippedSceneKeepsItsProductsInsideTheRoom) {
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SKARVO_SOURCE_DIR "/content/catalogue/scenes")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++scenes;
        World world(SKARVO_SOURCE_DIR "/content");
        std::string error;
        ASSERT_TRUE(world.LoadScene("room/room.json", &error)) << error;
        world.Tick();
        // Measured before the stored room is opened, so the yardstick is the app's own room alone.
        Bounds room;
        ASSERT_TRUE(RoomBounds(world, room));

        // Both callbacks write to these locals, which are read straight after the call, so the
        // test relies on the loader answering before it returns.
        std::string failure;
        size_t opened = 0;
        SceneLoader::OnLoadedScene(
            {ReadFile(entry.path())}, [&](const std::string& reason) { failure = reason; },
            [&](const SerializedScene& scene) { opened = scene.products.size(); });
        ASSERT_EQ(failure, "");
        ASSERT_GT(opened, 0u);
        world.Tick();
        world.Tick();

        int checked = 0;
        for (Product* p : Product::all) {
            auto* furniture = dynamic_cast<SkarvoProduct*>(p);
            Bounds b;
            // What is inactive or shows no mesh is not counted, which the total after the loop
            // then notices.
            if (!furniture || !p->gameObject()->activeInHierarchy() || !OwnBounds(p, b)) continue;
            ++checked;
            EXPECT_TRUE(Inside(room, b)) << furniture->GetKey() << " spans " << Describe(b) << " in a room of "
                                         << Describe(room);
        }
        // Keeps the loop from passing by skipping: if five products were stored and only four
        // could be measured, this fails.
        EXPECT_GE(checked, static_cast<int>(opened));
    }
    // An empty or mostly empty scenes folder would otherwise pass without testing anything.
    EXPECT_GE(scenes, 3);
}

}  // namespace
