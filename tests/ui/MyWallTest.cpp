/*
 * Exercises a wall of user-chosen size and colour, from typed text to a module mounted on it. The
 * fixture wires a MyWall by hand to a quad with a renderer and a Surface, two number fields and a
 * message label. Enter fills the fields and Setup applies them, so the tests compare the quad's
 * transform with the surface's size, which have to agree for products to sit on the visible wall.
 */
#include <gtest/gtest.h>

#include "catalogue/SkarvoProduct.h"
#include "core/Draggable.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "ui/MyWall.h"
#include "ui/NumberInput.h"

namespace {

using StandardConfigurator::Surface;

class MyWallTest : public ::testing::Test {
protected:
    MyWallTest() : world(SKARVO_SOURCE_DIR "/content") {
        GameObject* quad = world.CreateGameObject("CustomWall");
        // A unit quad, so its local scale equals the wall's size in metres.
        quad->AddComponent<MeshFilter>()->sharedMesh = MeshFactory::Quad({1, 1, 0});
        auto* renderer = quad->AddComponent<MeshRenderer>();
        surface = quad->AddComponent<Surface>();
        surface->surfaceType = world.assets().LoadAs<StandardConfigurator::SurfaceType>("surfaces/wall.json");
        GameObject* go = world.CreateGameObject("MyWall");
        wall = go->AddComponent<MyWall>();
        wall->width = Field("Width");
        wall->height = Field("Height");
        wall->wall = renderer;
        wall->wallSurface = surface;
        wall->message = world.CreateGameObject("Message", go->transform())->AddComponent<UILabel>();
        // The first tick comes after the references are wired, so the components start with their
        // fields set.
        world.Tick();
    }
    // Puts the NumberInput and the UIInput it reads on the same object. The caller stores the
    // result in the wall.
    NumberInput* Field(const char* name) {
        GameObject* go = world.CreateGameObject(name);
        auto* n = go->AddComponent<NumberInput>();
        n->inputField = go->AddComponent<UIInput>();
        return n;
    }
    void Enter(const std::string& w, const std::string& h) {
        wall->width->inputField->SetValue(w);
        wall->height->inputField->SetValue(h);
    }
    // Goes through the wall's own renderer reference, so the tests look at the object that Setup
    // changes.
    Transform* quad() { return wall->wall->transform(); }

    World world;
    Surface* surface = nullptr;
    MyWall* wall = nullptr;
};

TEST_F(MyWallTest, AWallOfChosenSizeAndColourCarriesAWallModule) {
    // The wall stays hidden until a size has been accepted.
    EXPECT_FALSE(quad()->gameObject()->activeSelf());
    wall->SetColorHex("#3366cc");
    Enter("300", "250");
    ASSERT_TRUE(wall->Setup());
    EXPECT_TRUE(quad()->gameObject()->activeSelf());
    // 250 cm is 2.5 m, and the quad is placed by its centre, so it stands on the floor with y at
    // 2.5 / 2 = 1.25.
    EXPECT_NEAR(quad()->position().y, 1.25f, 1e-5f);
    EXPECT_NEAR(quad()->position().z, -2.9725f, 1e-5f);
    EXPECT_NEAR((quad()->localScale() - Vector3(3, 2.5f, 1)).magnitude(), 0, 1e-5f);
    Material* m = wall->wall->material();
    // Blue is the last pair of #3366cc: cc is 204, and 204 / 255 = 0.8.
    EXPECT_NEAR(m->GetColor("_Color").b, 0.8f, 0.01f);
    // The texture repeats once per metre of width, so a 3 m wall is tiled three times instead of
    // stretched.
    EXPECT_NEAR(m->mainTextureScale.x, 3, 1e-5f);
    EXPECT_NEAR(surface->size.x, 3, 1e-5f);

    std::string error;
    GameObject* templ = world.assets().LoadTemplate("templates/module/wall_module_70.json", &error);
    ASSERT_NE(templ, nullptr) << error;
    SkarvoProduct* t = templ->GetComponent<SkarvoProduct>();
    auto* module = world.Instantiate(templ)->GetComponent<SkarvoProduct>();
    // Links the instance to the template it was made from.
    module->sourcePrefab = t;
    module->surfaceCollider()->SetSurface(surface);
    module->surfaceCollider()->SetPosition({0, 0.2f});
    // The position set on the collider is checked after a tick, once the module has been moved to
    // the wall.
    world.Tick();
    EXPECT_TRUE(module->draggable()->IsValidPosition());
    EXPECT_EQ(surface->objects.size(), 1u);
    // The module's depth must match the wall's z of -2.9725 to within 5 cm.
    EXPECT_NEAR(module->transform()->position().z, -2.9725f, 0.05f);
}

TEST_F(MyWallTest, UnusableSizesAreExplainedAndChangeNothing) {
    // A valid wall comes first, so a refused size has something it could wrongly change.
    Enter("300", "250");
    ASSERT_TRUE(wall->Setup());
    // Covers empty text, letters, zero, a negative, a far too large number and a fraction.
    for (auto [w, h] : std::vector<std::pair<std::string, std::string>>{
             {"", "250"}, {"abc", "250"}, {"300", "0"}, {"-300", "250"}, {"10000000", "250"}, {"2.5", "250"}}) {
        SCOPED_TRACE(w + " x " + h);
        // Cleared for each case, so the text found below comes from this attempt and not from the
        // one before.
        wall->message->SetText("");
        Enter(w, h);
        EXPECT_FALSE(wall->Setup());
        EXPECT_NE(wall->message->text().find("whole centimetres"), std::string::npos);
        // One check reads the quad's width and the other the surface's height, so a half-applied
        // size would show up.
        EXPECT_NEAR(quad()->localScale().x, 3, 1e-5f);
        EXPECT_NEAR(surface->size.y, 2.5f, 1e-5f);
    }
    wall->Clear();
    EXPECT_FALSE(quad()->gameObject()->activeSelf());
}

}  // namespace
