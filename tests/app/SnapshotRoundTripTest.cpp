// Round trip of scene snapshots as a property over many rooms: seeded random
// rooms, furnished through the placement API the way a user leaves them,
// pack to a text that rebuilds, in an emptied room, a room that packs to the
// same text, has the same bill and renders to the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <tuple>

#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/RuntimeUndo.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "data/scene/SerializedScene.h"
#include "platform/scene/GameObject.h"

namespace {

using StandardConfigurator::DraggableSnap;
using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;
using StandardConfigurator::SnapPoint;
using StandardConfigurator::Surface;
using Bill = std::vector<std::tuple<std::string, int, int>>;

// Each seed from 0 to 299 makes one room, and the seed is put in the trace, so a failing room can
// be built again from its number alone.
constexpr int kRooms = 300;
// Seeds 0, 50, 100, 150, 200 and 250 are drawn, which gives the 300 / 50 = 6 pictures the test
// counts at its end. Keep kRooms a multiple of this: with 310 rooms seed 300 would be drawn too,
// while the division still gives 6.
constexpr int kRenderEvery = 50;

class SnapshotRoundTripTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the world is used.
        if (IsSkipped()) return;
        ASSERT_TRUE(LoadRoom());
        Empty();
        // Surfaces that belong to a product are left out, so the list holds only those of the room
        // itself. Empty destroys products alone, which lets these pointers serve for every seed.
        for (Surface* s : world->FindObjectsOfType<Surface>())
            if (!s->product) room.push_back(s);
        std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/pricelists/1.json");
        const nlohmann::json items = nlohmann::json::parse(in)["items"];
        for (const auto& item : items)
            prices[item["number"].get<std::string>()] = item["price"].get<int>();
    }
    void TearDown() override {
        // The offsets and the undo history are static and would outlive this fixture, so they are
        // put back before the base class takes the world down.
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
        RuntimeUndo::ClearHistory();
        RenderFixture::TearDown();
    }

    void Empty() {
        // The loop runs over a copy of Product::all, because taking products out of the world may
        // change that list under the iteration.
        for (Product* p : std::vector<Product*>(Product::all)) {
            p->gameObject()->SetActive(false);
            world->Destroy(p->gameObject());
        }
        world->Tick();
        // The history is cleared last, so no undo step is left that refers to a product of the old
        // room.
        RuntimeUndo::ClearHistory();
    }
    template <class T>
    T& Pick(std::vector<T>& v) {
        // The list must not be empty: size() - 1 would wrap around to the largest size_t. Callers
        // with a filtered list test it first.
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }
    float Between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    SkarvoProduct* Clone(const std::string& key) {
        SkarvoProduct* t = CatalogueServices::FindProduct(key);
        EXPECT_NE(t, nullptr) << key;
        auto* p = world->Instantiate(t->gameObject())->GetComponent<SkarvoProduct>();
        p->sourcePrefab = t;
        return p;
    }
    // The room surface a snapshot puts this product on: the first one it fits.
    Surface* Home(SkarvoProduct* p) {
        // The order of the list decides when a product fits several surfaces. A product that fits
        // none gets null.
        for (Surface* s : room)
            if (p->surfaceCollider()->FitsOnWall(s->surfaceType.get()) ||
                p->surfaceCollider()->FitsOnFloor(s->surfaceType.get()))
                return s;
        return nullptr;
    }
    SkarvoProduct* Stand(const std::string& key, Vector2 at, Surface* on = nullptr) {
        SkarvoProduct* p = Clone(key);
        // The surface comes before the position, since the two numbers are a place on that
        // surface. A given surface goes before Home, which is how a plant gets onto a module
        // instead of the room.
        p->surfaceCollider()->SetSurface(on ? on : Home(p));
        p->surfaceCollider()->SetPosition(at);
        return p;
    }
    void RandomMaterial(SkarvoProduct* p, bool recursive) {
        std::vector<SkarvoMaterial*> offered = p->GetAvailableMaterials();
        // A product that offers no materials keeps the one it has.
        if (!offered.empty()) p->ChangeMaterial(Pick(offered), recursive);
    }
    static bool IsSetterPoint(SkarvoProduct* carrier, SnapPoint* point) {
        // Points are compared by address, so the answer holds only for this carrier's own setters
        // and not for the same point on another copy.
        for (const AccessoryGroup& g : carrier->accessoryButtons)
            for (const auto& s : g.setters)
                if (s.point.get() == point) return true;
        return false;
    }
    // Accessories on the free points that no accessory set fills, as dragged from the menu.
    void Accessorise(SkarvoProduct* carrier) {
        static const std::vector<std::string> keys = {
            "SHELF_35",  "SHELF_70",  "GLASS_SHELF_35",  "DOOR_35",           "DOOR_35_TALL", "FLAP_DOOR_70",
            "DRAWER_35", "DRAWER_70", "HANGING_RAIL_70", "WALL_MOUNTING_KIT", "PLINTH_35",    "PLINTH_70"};
        for (SnapPoint* point : carrier->snapPoints()) {
            // The tests run from left to right, and Chance draws a number only for a point that is
            // still free. Reordering them shifts all later draws and so changes the room that a
            // seed stands for. Occupied is asked anew for each point, as an accessory placed
            // earlier in this loop may have blocked it.
            if (IsSetterPoint(carrier, point) || point->occupied() || !Chance(0.45)) continue;
            std::vector<std::string> allowed;
            for (const std::string& k : keys)
                if (point->IsProductAllowed(CatalogueServices::FindProduct(k))) allowed.push_back(k);
            if (allowed.empty()) continue;
            SkarvoProduct* p = Clone(Pick(allowed));
            auto* snap = dynamic_cast<DraggableSnap*>(p->draggable());
            // A part may be allowed on a point and still not fit there. The clone is then
            // destroyed and the point stays free, so that no loose part ends up in the snapshot.
            if (!snap->FitsOn(point) || !snap->SetPoint(point)) {
                world->Destroy(p->gameObject());
                continue;
            }
            if (Chance(0.3)) RandomMaterial(p, false);
            if (Chance(0.4)) {  // hinged on the other side
                // The mirror is a negative x scale: (1, 1, 1) becomes (-1, 1, 1). The snapshot has
                // to carry it for the picture to match.
                Vector3 s = p->transform()->localScale();
                p->transform()->SetLocalScale({-s.x, s.y, s.z});
            }
            world->Tick();  // blocked points and proxies settle
        }
    }
    void Build() {
        static const std::vector<std::string> hung = {
            "WALL_MODULE_35", "WALL_MODULE_70", "WALL_MODULE_35_TALL", "WALL_MODULE_70_TALL", "WALL_SHELF_35",
            "WALL_SHELF_70",  "WALL_HOOK"};
        static const std::vector<std::string> standing = {"FLOOR_MODULE_35", "FLOOR_MODULE_70", "FLOOR_MODULE_35_TALL",
                                                          "FLOOR_MODULE_70_TALL"};
        // Pick takes a list it could change, so it gets copies of the constant ones.
        std::vector<std::string> hungKeys = hung, standingKeys = standing;
        // The steps are -3.0, -2.2, -1.4, -0.6, 0.2, 1.0, 1.8 and 2.6, so a room has at most eight
        // roots. Each place is left empty, gets a hung product or gets a standing one with equal
        // chance.
        for (float x = -3.0f; x <= 3.0f; x += 0.8f) {
            int kind = std::uniform_int_distribution<int>(0, 2)(rng);
            if (kind == 0) continue;
            SkarvoProduct* root =
                kind == 1 ? Stand(Pick(hungKeys), {x, Between(0.1f, 0.8f)}) : Stand(Pick(standingKeys), {x, -0.5f});
            world->Tick();
            RandomMaterial(root, true);
            // Pointers are kept, not copies, so that Attach acts on the groups of the root itself.
            std::vector<AccessoryGroup*> groups;
            for (AccessoryGroup& g : root->accessoryButtons)
                groups.push_back(&g);
            if (kind == 2) {
                // Standing modules stand on their legs or plinth (the first two sets).
                groups[Chance(0.5) ? 0 : 1]->Attach();
                if (Chance(0.3) && !root->surfaces().empty())
                    Stand("DECOR_PLANT", {Between(-0.1f, 0.1f), 0}, root->surfaces().front());
            }
            // For a standing module groups[0] is passed over here, so one that got the second set
            // never gains the first as well. Hung products may get any of their sets.
            for (AccessoryGroup* g : groups)
                if (!g->IsApplied() && (kind == 1 || g != groups[0]) && Chance(0.3)) g->Attach();
            // The tick comes before Accessorise so that points affected by the attached sets have
            // settled when it asks which are free.
            world->Tick();
            Accessorise(root);
            if (Chance(0.5)) RandomMaterial(root, true);  // carried parts follow where they may
        }
        if (Chance(0.5)) Stand("DECOR_PLANT", {Between(-3, 3), Between(0.5f, 2)});
        SkarvoProductOverview::SetDriverCountOffset(std::uniform_int_distribution<int>(0, 3)(rng));
        SkarvoProductOverview::SetFaderCountOffset(std::uniform_int_distribution<int>(0, 3)(rng));
        // The rebuilt room also gets two ticks after unpacking, so both rooms are compared equally
        // settled.
        world->Tick();
        world->Tick();
    }

    Bill PricedBill() {
        auto overview = SkarvoProductOverview::OfRoom(
            [this](SkarvoProduct* p) { return prices.count(p->GetVarenr()) ? prices[p->GetVarenr()] : -1; });
        Bill bill;
        for (const auto& line : overview->products)
            bill.emplace_back(line.id, line.count, line.singlePrice);
        // Lines follow the order products were made in, which a rebuilt room does not keep.
        std::sort(bill.begin(), bill.end());
        // The total is added after the sort so it stays the last entry, and it is compared along
        // with the lines.
        bill.emplace_back("total", overview->GetTotalPrice(), 0);
        return bill;
    }

    std::mt19937 rng;
    std::vector<Surface*> room;
    std::map<std::string, int> prices;
};

TEST_F(SnapshotRoundTripTest, RandomRoomsReopenAsTheSameTextBillAndPicture) {
    size_t products = 0, rendered = 0;
    for (int seed = 0; seed < kRooms; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeding anew for each room makes it independent of the rooms before it, so one seed can
        // be run alone. The standard leaves the results of the distributions to the library, so
        // another library may make other rooms.
        rng.seed(static_cast<unsigned>(seed));
        Build();
        // Text, bill and picture are all taken before Empty, since afterwards only the text is
        // left to rebuild from.
        const std::string packed = SerializedScene::PackFromScene().ToJson();
        const Bill bill = PricedBill();
        std::vector<uint8_t> picture;
        const bool render = seed % kRenderEvery == 0;
        if (render) {
            ASSERT_TRUE(Render());
            // The picture is copied because the second Render fills pixels again.
            picture = pixels;
        }

        Empty();
        SerializedScene scene;
        std::string error;
        ASSERT_TRUE(SerializedScene::FromJson(packed, scene, error)) << error;
        // Roots and plants come to at most about 6.6 a room on average: 8 * 2/3 roots, 8/3 * 0.3
        // plants on modules and half a plant of its own. The bound of 8 a room at the end is
        // therefore met only if accessories are packed too.
        products += scene.products.size();
        scene.UnpackToScene();
        world->Tick();
        world->Tick();
        // The texts are compared character by character, so the order of the products and the way
        // numbers are written must survive the round trip as well.
        ASSERT_EQ(SerializedScene::PackFromScene().ToJson(), packed);
        ASSERT_EQ(PricedBill(), bill);
        if (render) {
            ASSERT_TRUE(Render());
            size_t differing = 0;
            // This counts differing bytes, not pixels: one pixel can add several.
            for (size_t i = 0; i < pixels.size(); ++i)
                differing += pixels[i] != picture[i];
            if (differing) Save("round_trip_" + std::to_string(seed));
            EXPECT_EQ(differing, 0u);
            ++rendered;
        }
        Empty();
    }
    // The rooms are furnished, not empty.
    EXPECT_GT(products, static_cast<size_t>(kRooms) * 8);
    EXPECT_EQ(rendered, static_cast<size_t>(kRooms / kRenderEvery));
}

}  // namespace
