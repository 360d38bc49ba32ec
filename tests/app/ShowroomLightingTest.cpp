// The showroom as a customer sees it, at 1280x720: the whole room and three
// close-ups, saved under the build tree for a person to look at, with pixel
// checks of what makes the picture believable (grounded cabinets, sunlight
// through the window, LED lights that light, an unbroken skirting board).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "app/DemoArrangement.h"
#include "core/Product.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

using StandardConfigurator::Product;

namespace {

float Luma(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

class ShowroomLightingTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        width = 1280;
        height = 720;
        ASSERT_TRUE(LoadRoom());
        world->Tick();  // start products and materials of what the arrangement placed
    }

    void LookFrom(const Vector3& eye, const Vector3& target) {
        Camera* cam = mainCamera();
        ASSERT_NE(cam, nullptr);
        cam->transform()->SetPositionAndRotation(eye, Quaternion::LookRotation(target - eye, Vector3::up()));
    }

    Vector2 ScreenOf(const Vector3& world) const { return mainCamera()->WorldToScreenPoint(world).xy(); }
    float LumaAt(const Vector3& world, float half = 5) const { return Luma(MeanAround(ScreenOf(world), half)); }

    static Bounds BoundsOf(GameObject* go) {
        Bounds b;
        bool first = true;
        for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>()) {
            if (first)
                b = r->bounds();
            else
                b.Encapsulate(r->bounds());
            first = false;
        }
        return b;
    }

    Light* Sun() const {
        for (Light* l : world->FindObjectsOfType<Light>())
            if (l->shadows && l->lightType == LightType::Directional) return l;
        return nullptr;
    }

    // The placed cabinet standing on the floor nearest (x, z) on the plan.
    Product* FloorCabinetNear(float x, float z) const {
        Product* best = nullptr;
        float bestDistance = 1e9f;
        for (Product* p : world->FindObjectOfType<DemoArrangement>()->cabinets()) {
            Vector3 at = p->transform()->position();
            Bounds b = BoundsOf(p->gameObject());
            if (b.min().y > 0.3f || b.size().x < 0.3f) continue;  // hung on a wall, or decoration
            float d = std::hypot(at.x - x, at.z - z);
            if (d < bestDistance) bestDistance = d, best = p;
        }
        return best;
    }
};

TEST_F(ShowroomLightingTest, ShowroomPicture) {
    ASSERT_TRUE(Render());
    Save("showroom_1280x720");
    width = 1920;
    height = 1080;
    ASSERT_TRUE(Render());
    Save("showroom_1920x1080");
}

TEST_F(ShowroomLightingTest, CabinetOnLegsDarkensTheFloorUnderIt) {
    Product* low = FloorCabinetNear(1.45f, -2.7f);
    ASSERT_NE(low, nullptr);
    Bounds b = BoundsOf(low->gameObject());
    Vector3 front{b.center.x, 0, b.max().z};
    LookFrom(front + Vector3(-0.15f, 0.7f, 1.1f), front + Vector3(0, 0.2f, -0.2f));
    ASSERT_TRUE(Render());
    Save("closeup_cabinet_on_legs");
    // Just inside the front edge, under the carcass, and 30 cm further out on open floor.
    Vector3 under{b.center.x, 0, b.max().z - 0.06f};
    float shaded = LumaAt(under, 4), open = LumaAt(under + Vector3(0, 0, 0.3f), 4);
    EXPECT_LT(shaded, open * 0.8f) << shaded << " vs " << open;
}

TEST_F(ShowroomLightingTest, LedLightBrightensTheWallBelowItsShelf) {
    // The low wall shelf carries an LED light under its board.
    Product* shelf = nullptr;
    for (Product* p : world->FindObjectOfType<DemoArrangement>()->cabinets()) {
        Bounds b = BoundsOf(p->gameObject());
        if (b.min().y > 0.9f && b.max().y < 1.3f && std::fabs(b.center.x - 1.45f) < 0.1f) shelf = p;
    }
    ASSERT_NE(shelf, nullptr);
    Bounds b = BoundsOf(shelf->gameObject());
    Light* led = nullptr;
    for (Light* l : world->FindObjectsOfType<Light>())
        if (l->range < 1 && (l->transform()->position() - b.center).magnitude() < 0.3f) led = l;
    ASSERT_NE(led, nullptr);
    LookFrom({b.center.x - 0.25f, 1.25f, -1.6f}, {b.center.x, 1.0f, -3.0f});
    Vector3 wallBelow{b.center.x, b.min().y - 0.15f, -2.995f};
    ASSERT_TRUE(Render());
    Save("closeup_lit_shelf");
    float lit = LumaAt(wallBelow, 6);
    led->gameObject()->transform()->parent()->gameObject()->SetActive(false);
    ASSERT_TRUE(Render());
    Save("closeup_lit_shelf_led_off");
    float off = LumaAt(wallBelow, 6);
    EXPECT_GT(lit, off + 0.05f) << lit << " vs " << off;
}

TEST_F(ShowroomLightingTest, WindowWallSunPatchAndUnbrokenSkirting) {
    LookFrom({1.2f, 1.5f, 0.6f}, {-3.5f, 0.7f, -1.7f});
    // The skirting in a colour of its own, so a gap in it shows as wall.
    Material* marker = MakeMaterial(Color(0.9f, 0.1f, 0.1f));
    std::vector<std::pair<MeshRenderer*, Material*>> skirting;
    for (MeshRenderer* r : world->FindObjectsOfType<MeshRenderer>()) {
        Transform* parent = r->transform()->parent();
        if (!parent || parent->gameObject()->name != "Skirting") continue;
        skirting.push_back({r, r->sharedMaterial.get()});
        r->sharedMaterial = marker;
    }
    ASSERT_FALSE(skirting.empty());
    ASSERT_TRUE(Render());
    Save("closeup_window_wall_skirting");
    // Along the window wall, under the window and at both corners' ends of the view.
    for (float z : {-2.95f, -2.5f, -2.0f, -1.7f, -1.2f, -0.9f, -0.5f}) {
        Color c = MeanAround(ScreenOf({-3.49f, 0.04f, z}), 1.5f);
        EXPECT_GT(c.r, 2 * c.g) << "skirting missing at z " << z;
    }
    for (auto& [renderer, material] : skirting)
        renderer->sharedMaterial = material;

    ASSERT_TRUE(Render());
    Save("closeup_window_wall");
    // Where the sun through the window's lower pane meets the floor, against the floor a metre beside it.
    Light* sun = Sun();
    ASSERT_NE(sun, nullptr);
    Vector3 dir = sun->transform()->forward();
    Vector3 pane{-3.5f, 1.2f, -2.1f};
    Vector3 patch = pane + dir * (pane.y / -dir.y);
    float inPatch = LumaAt(patch, 5), beside = LumaAt(patch + Vector3(0, 0, 1.2f), 5);
    EXPECT_GT(inPatch, beside + 0.12f) << inPatch << " vs " << beside;
}

// A renderer keeps its shadow and floor-contact maps while nothing casting moves: after a
// cabinet moves, a warm renderer must draw what a new one draws.
TEST_F(ShowroomLightingTest, MovedCabinetIsShadedAsByAFreshRenderer) {
    width = 640;
    height = 360;
    Product* cabinet = FloorCabinetNear(1.45f, -2.7f);
    ASSERT_NE(cabinet, nullptr);
    ASSERT_TRUE(Render());
    std::vector<uint8_t> before = pixels;
    cabinet->transform()->SetPosition(cabinet->transform()->position() + Vector3(-0.6f, 0, 0.4f));
    world->Tick();
    ASSERT_TRUE(Render());
    std::vector<uint8_t> warm = pixels;
    std::string error;
    auto fresh = GLRenderBackend::Create(error);
    ASSERT_TRUE(fresh) << error;
    Graphics::SetBackend(std::move(fresh));
    ASSERT_TRUE(Render());
    ASSERT_EQ(warm.size(), pixels.size());
    int changed = 0, differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        changed += before[i] != warm[i];
        differ += std::abs(warm[i] - pixels[i]) > 2;
    }
    EXPECT_GT(changed, 1000);  // the move shows
    EXPECT_EQ(differ, 0);
}

TEST_F(ShowroomLightingTest, SeenFromAboveTheRoomIsOpen) {
    LookFrom({0.0f, 5.5f, 3.5f}, {0, 0.5f, -1.0f});
    ASSERT_TRUE(Render());
    Save("showroom_from_above");
    // The ceiling shows only from inside: from above the camera sees the oak floor, not a sunlit lid.
    Color floor = MeanAround(ScreenOf({0.5f, 0, 1.0f}), 8);
    EXPECT_GT(floor.r - floor.b, 0.1f) << floor.r << " " << floor.g << " " << floor.b;
}

}  // namespace
