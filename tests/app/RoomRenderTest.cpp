/*
 * Renders the real room and judges the picture by average colours over small areas, with wide
 * margins in place of exact reference images. A test loads the room, changes the world, renders,
 * and then measures places found by projecting world positions through the main camera. The
 * fixture's pixel buffer holds just the latest frame, so a before-and-after comparison must take
 * its first measurement before rendering again.
 */
#include <cmath>
#include <set>
#include <string>

#include "RenderFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"

namespace {

// Rec. 709 weights, which add up to 1: white gives 1, pure green 0.7152 and pure blue only 0.0722.
float Luma(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

class RoomRenderTest : public RenderFixture {};

TEST_F(RoomRenderTest, RoomIsLitAndSurfacesCarryTheirColours) {
    ASSERT_TRUE(LoadRoom());
    ASSERT_TRUE(Render());
    Save("room_640x360");

    // Not blank: many distinct colours, and no large run of the clear colour.
    std::set<uint32_t> colours;
    // Steps of 148 bytes sample one pixel in 37, about 6200 of the 230400. Since 640 is not a
    // multiple of 37, the sampled columns shift from row to row. Alpha is left out of the packed
    // colour.
    for (size_t i = 0; i < pixels.size(); i += 4 * 37)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 200u);

    Camera* cam = mainCamera();
    ASSERT_NE(cam, nullptr);
    // Floor beside the rug: warm oak, clearly more red than blue.
    Color floor = MeanAround(cam->WorldToScreenPoint({2.4f, 0, 0.6f}).xy(), 6);
    EXPECT_GT(floor.r - floor.b, 0.12f) << floor.r << " " << floor.g << " " << floor.b;
    EXPECT_GT(Luma(floor), 0.35f);
    // Back wall between the furniture: light and nearly neutral paint.
    Color wall = MeanAround(cam->WorldToScreenPoint({-2.6f, 1.2f, -3.0f}).xy(), 6);
    EXPECT_GT(Luma(wall), 0.6f);
    EXPECT_LT(std::fabs(wall.r - wall.b), 0.12f);
    EXPECT_GT(Luma(wall), Luma(floor));
}

TEST_F(RoomRenderTest, BoxShowsItsMaterialColourAndFollowsItsPrivateCopy) {
    ASSERT_TRUE(LoadRoom());
    Material* shared = MakeMaterial(Color(0.8f, 0.12f, 0.1f));
    GameObject* box = AddBox("RedBox", {0.4f, 0.5f, -1.6f}, {0.8f, 1.0f, 0.6f}, shared);
    auto* renderer = box->GetComponent<MeshRenderer>();
    ASSERT_TRUE(Render());
    Save("room_red_box");
    // An inset of 0.3 on both sides keeps the middle 40 percent, away from edges and background.
    // The rectangle serves both frames because neither box nor camera moves.
    Rect inside = ProjectedRect(renderer->bounds(), 0.3f);
    Color red = Mean(inside);
    // Ratios between channels hold up under brighter or dimmer light better than fixed values; the
    // material itself has 0.8 red to 0.12 green.
    EXPECT_GT(red.r, 2 * red.g) << red.r << " " << red.g << " " << red.b;
    EXPECT_GT(red.r, 2 * red.b);
    EXPECT_GT(red.r, 0.45f);

    // material() gives this renderer its own copy, so the new colour stays off the shared
    // material; setting it through sharedMaterial would fail the last check.
    renderer->material()->SetColor("_Color", Color(0.1f, 0.25f, 0.85f));
    ASSERT_TRUE(Render());
    Save("room_blue_box");
    Color blue = Mean(inside);
    EXPECT_GT(blue.b, 2 * blue.r) << blue.r << " " << blue.g << " " << blue.b;
    EXPECT_GT(blue.b, red.b + 0.3f);
    // The shared material is untouched: a second box with it stays red.
    EXPECT_EQ(shared->color, Color(0.8f, 0.12f, 0.1f));
}

TEST_F(RoomRenderTest, ObjectsCastShadowsOnTheFloor) {
    ASSERT_TRUE(LoadRoom());
    Light* sun = nullptr;
    for (Light* l : world->FindObjectsOfType<Light>())
        if (l->shadows) sun = l;
    ASSERT_NE(sun, nullptr);
    // In the sunlight that comes in through the window.
    GameObject* post = AddBox("Post", {-2.2f, 0.25f, -1.0f}, {0.2f, 0.5f, 0.2f}, MakeMaterial(Color(0.9f, 0.9f, 0.9f)));
    // Where the sun puts the shadow of the post's top centre on the floor.
    Vector3 dir = sun->transform()->forward();
    Vector3 top{-2.2f, 0.5f, -1.0f};
    // Follows the ray down to y = 0, which needs a sun pointing downwards. With dir.y = -0.5 the
    // factor is 0.5 / 0.5 = 1, and the height becomes 0.5 - 0.5 = 0.
    Vector3 onFloor = top + dir * (top.y / -dir.y);
    Vector2 p = mainCamera()->WorldToScreenPoint(onFloor).xy();

    ASSERT_TRUE(Render());
    Color shaded = MeanAround(p, 3);
    // Measuring the same spot without the post cancels out the floor's own colour and the room's
    // uneven light.
    post->SetActive(false);
    ASSERT_TRUE(Render());
    Color open = MeanAround(p, 3);
    EXPECT_LT(Luma(shaded), Luma(open) - 0.08f) << Luma(shaded) << " vs " << Luma(open);
}

TEST_F(RoomRenderTest, NearestLightsWinWhenMoreReachAnObjectThanItTakes) {
    ASSERT_TRUE(LoadRoom());
    GameObject* box = AddBox("Box", {0, 0.5f, -1.2f}, {0.5f, 0.5f, 0.5f}, MakeMaterial(Color(0.6f, 0.6f, 0.6f)));
    // Faint lights far away, all in range, made before the one close to the box.
    for (int i = 0; i < 24; ++i) {
        GameObject* go = world->CreateGameObject("Far" + std::to_string(i));
        // The row runs from x = -3 to 2.75, so the farthest light is about 4.9 from the box, well
        // within the range of 12.
        go->transform()->SetPosition({-3.0f + 0.25f * i, 2.6f, 2.0f});
        auto* l = go->AddComponent<Light>();
        l->lightType = LightType::Point;
        l->intensity = 0.01f;
        l->range = 12;
    }
    GameObject* near = world->CreateGameObject("Near");
    // The box's front face is at z = -0.95, so this light hangs 0.25 in front of it.
    near->transform()->SetPosition({0, 0.5f, -0.7f});
    auto* l = near->AddComponent<Light>();
    l->lightType = LightType::Point;
    l->intensity = 1.5f;
    l->range = 1;
    world->Tick();
    Rect front = ProjectedRect(box->GetComponent<MeshRenderer>()->bounds(), 0.35f);
    ASSERT_TRUE(Render());
    float lit = Luma(Mean(front));
    near->SetActive(false);
    ASSERT_TRUE(Render());
    float unlit = Luma(Mean(front));
    // If lights were picked in creation order, the 24 faint ones would crowd this one out and both
    // frames would look alike.
    EXPECT_GT(lit, unlit + 0.1f) << lit << " vs " << unlit;
}

TEST_F(RoomRenderTest, SampleFurnitureLoadsAndRenders) {
    ASSERT_TRUE(LoadRoom());
    for (const char* path : {"room/samples/sideboard.json", "room/samples/shelf.json"}) {
        std::string error;
        GameObject* t = world->assets().LoadTemplate(path, &error);
        ASSERT_NE(t, nullptr) << error;
    }
    // Both paths loaded in the loop above, so the results are used here without another check.
    world->Instantiate(world->assets().LoadTemplate("room/samples/sideboard.json"))
        ->transform()
        ->SetPosition({-0.6f, 0, -2.5f});
    world->Instantiate(world->assets().LoadTemplate("room/samples/shelf.json"))
        ->transform()
        ->SetPosition({1.6f, 0, -2.78f});
    world->Tick();
    ASSERT_TRUE(Render());
    Save("room_furniture");
    EXPECT_EQ(Graphics::stats().cameras, 1);
    EXPECT_GT(Graphics::stats().drawCalls, 40);
}

}  // namespace
