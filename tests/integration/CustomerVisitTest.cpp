#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ServiceSession.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/window/Screen.h"
#include "support/SkarvoPoints.h"
#include "ui/MenuDriver.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/StartupState.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;
using Counts = std::map<std::string, int>;

// A first-time customer in the United Kingdom builds a room from the menus
// against the real service, with the pointer only: every step is checked
// in the room, in the bill of materials and, with a renderer, on screen.
class CustomerVisitTest : public MenuDriver {
protected:
    void SetUp() override {
        if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
    }

    // ---- the room
    static Counts ProductsInRoom() {
        Counts out;
        for (Product* p : Product::all)
            if (auto* s = dynamic_cast<SkarvoProduct*>(p); s && s->gameObject()->activeInHierarchy())
                ++out[s->GetKey()];
        return out;
    }
    // Bill lines by item number, priced from the downloaded list; every line has its price.
    Counts Bill() {
        Pricelist* prices = world.assets().LoadAs<Pricelist>("ui/data/pricelist.json");
        auto bill =
            SkarvoProductOverview::OfRoom([prices](SkarvoProduct* p) { return prices->GetPrice(p->GetVarenr()); });
        Counts out;
        int sum = 0;
        for (const auto& line : bill->products) {
            out[line.id] += line.count;
            EXPECT_GT(line.singlePrice, 0) << line.id;
            sum += line.count * line.singlePrice;
        }
        EXPECT_EQ(bill->GetTotalPrice(), sum);
        return out;
    }
    static std::string Number(SkarvoProduct* p) { return p->GetVarenr(); }

    // ---- the picture
    bool CanRender() const { return context != nullptr; }
    std::vector<uint8_t> Picture() {
        std::vector<uint8_t> rgba;
        if (CanRender()) {
            EXPECT_TRUE(FrameCapture::Capture(Screen::width(), Screen::height(), rgba));
        }
        return rgba;
    }
    // The screen rectangle of a product's meshes (rows bottom-up, as captured).
    Rect Footprint(Product* p) const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (MeshRenderer* r : p->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
            Bounds b = r->bounds();
            for (int i = 0; i < 8; ++i) {
                Vector3 c(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z);
                Vector3 s = Camera::main()->WorldToScreenPoint(c);
                x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
            }
        }
        return Rect::MinMaxRect(x0, y0, x1, y1);
    }
    // Mean colour change (0..255) inside `area` between two pictures.
    static double Change(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Rect area) {
        const int w = Screen::width(), h = Screen::height();
        const int xa = std::clamp(static_cast<int>(area.x), 0, w - 1),
                  xb = std::clamp(static_cast<int>(area.xMax()), xa + 1, w);
        const int ya = std::clamp(static_cast<int>(area.y), 0, h - 1),
                  yb = std::clamp(static_cast<int>(area.yMax()), ya + 1, h);
        double sum = 0;
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x)
                for (int c = 0; c < 3; ++c) {
                    size_t i = (static_cast<size_t>(y) * w + x) * 4 + c;
                    sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
                }
        return sum / ((xb - xa) * (yb - ya) * 3.0);
    }
    // The picture changed where `p` is (or was) since `before`; the new picture becomes `before`.
    void ExpectRedrawn(std::vector<uint8_t>& before, Product* p, const char* step) {
        if (!CanRender()) return;
        std::vector<uint8_t> after = Picture();
        EXPECT_GT(Change(before, after, area.count(p) ? area[p] : (area[p] = Footprint(p))), 2.0) << step;
        before = std::move(after);
    }
    void Remember(Product* p) { area[p] = Footprint(p); }

    ServiceSession service;
    LogCapture log;
    std::map<Product*, Rect> area;
};

TEST_F(CustomerVisitTest, FirstVisitBuildsARoomFromTheMenus) {
    const bool rendering = StartRoom(true) || StartRoom(false);
    ASSERT_TRUE(rendering);

    // Start, and choose the country.
    std::string failure;
    ASSERT_TRUE(ServiceSession::WalkIntoRoom(
        world, "United Kingdom", [this](GameObject* go) { Click(go); }, failure))
        << failure;
    ASSERT_TRUE(FindMenus());

    // The series: the dealer's first, with the room emptied for it.
    ASSERT_NE(DealerData::Series::current(), nullptr);
    EXPECT_EQ(DealerData::Series::current()->key, "MODULE");
    EXPECT_TRUE(ProductsInRoom().empty());
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    EXPECT_TRUE(Bill().empty());
    std::vector<uint8_t> picture = Picture();

    // A category, and a floor module dragged out of it onto the floor.
    GameObject* floors = Category("Floor modules");
    ASSERT_NE(floors, nullptr);
    Click(floors);
    Run(0.5f);
    SkarvoProduct* module = DragOut(Tile(floors, "FLOOR_MODULE_70"), {700, 420});
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ProductsInRoom(), (Counts{{"FLOOR_MODULE_70", 1}, {"PLINTH_70", 1}}));
    ASSERT_NE(ProductOnPoint(module, 50), nullptr);
    SkarvoProduct* plinth = ProductOnPoint(module, 50);
    EXPECT_EQ(module->hMaterial->id, "81");
    EXPECT_EQ(Bill(), (Counts{{Number(module), 1}, {Number(plinth), 1}}));
    ExpectRedrawn(picture, module, "floor module");

    // A wall module onto the wall.
    GameObject* walls = Category("Wall modules");
    Click(walls);
    Run(0.5f);
    SkarvoProduct* wallModule = DragOut(Tile(walls, "WALL_MODULE_70"), {480, 230});
    ASSERT_NE(wallModule, nullptr);
    EXPECT_EQ(ProductsInRoom()["WALL_MODULE_70"], 1);
    EXPECT_EQ(Bill()[Number(wallModule)], 1);
    ExpectRedrawn(picture, wallModule, "wall module");

    // A click on the module opens its inspector.
    ClickAt(ScreenOf(module));
    ASSERT_EQ(inspector->currentProduct(), module);
    ASSERT_TRUE(inspector->open());
    picture = Picture();  // the inspector is on screen from here on
    Remember(module);

    // A shelf from its accessory menu onto the module.
    ShowTab(1);
    GameObject* shelves = Category("Shelves", inspector->gameObject());
    Click(shelves);
    Run(0.5f);
    SkarvoProduct* shelf = DragOut(Tile(shelves, "SHELF_70"), ScreenOfPoint(module, 2));
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(ProductOnPoint(module, 2), shelf);
    EXPECT_EQ(Bill()[Number(shelf)], 1);
    ExpectRedrawn(picture, module, "shelf");
    EXPECT_EQ(inspector->activeProduct(), module);

    // A new material for the module; the shelf follows it, and the bill's numbers change with it.
    ShowTab(0);
    const std::string whiteNumber = Number(module);
    Click(InspectorPart("Swatch 16"));
    EXPECT_EQ(module->hMaterial->id, "16");
    EXPECT_EQ(shelf->hMaterial->id, "16");
    Counts bill = Bill();
    EXPECT_EQ(bill.count(whiteNumber), 0u);
    EXPECT_EQ(bill[Number(module)], 1);
    ExpectRedrawn(picture, module, "material");

    // A door from the accessory menu.
    ShowTab(1);
    GameObject* doors = Category("Doors", inspector->gameObject());
    Click(doors);
    Run(0.5f);
    SkarvoProduct* door = DragOut(Tile(doors, "DOOR_35"), ScreenOfPoint(module, 11));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(ProductOnPoint(module, 11), door);
    EXPECT_EQ(Bill()[Number(door)], 1);
    ExpectRedrawn(picture, module, "door");

    // Legs instead of the plinth.
    ShowTab(2);
    Click(InspectorPart("LEG"));
    EXPECT_EQ(ProductOnPoint(module, 50), nullptr);
    for (int id : {40, 41, 42, 43})
        ASSERT_NE(ProductOnPoint(module, id), nullptr) << id;
    Counts withLegs = ProductsInRoom();
    EXPECT_EQ(withLegs["LEG"], 4);
    EXPECT_EQ(withLegs.count("PLINTH_70"), 0u);
    EXPECT_EQ(Bill()[Number(ProductOnPoint(module, 40))], 1);  // four legs are one pack
    EXPECT_EQ(Bill().count(Number(plinth)), 0u);
    ExpectRedrawn(picture, module, "legs");
    if (CanRender()) SaveScreenshot("customer-visit");  // for a look: build/customer-visit.png

    // The wall module removed from its own inspector.
    Remember(wallModule);
    ClickAt(ScreenOf(wallModule));
    ASSERT_EQ(inspector->activeProduct(), wallModule);
    Click(InspectorPart("Remove"));
    EXPECT_FALSE(wallModule->gameObject()->activeInHierarchy());
    EXPECT_EQ(ProductsInRoom().count("WALL_MODULE_70"), 0u);
    EXPECT_EQ(Bill().count(Number(wallModule)), 0u);
    ExpectRedrawn(picture, wallModule, "remove");

    // Undo brings it back, redo takes it away again.
    RuntimeUndo::Undo();
    Run(0.1f);
    EXPECT_TRUE(wallModule->gameObject()->activeInHierarchy());
    EXPECT_EQ(Bill()[Number(wallModule)], 1);
    ExpectRedrawn(picture, wallModule, "undo");
    RuntimeUndo::Redo();
    Run(0.1f);
    EXPECT_FALSE(wallModule->gameObject()->activeInHierarchy());
    EXPECT_EQ(Bill().count(Number(wallModule)), 0u);
    withLegs.erase("WALL_MODULE_70");
    EXPECT_EQ(ProductsInRoom(), withLegs);
    ExpectRedrawn(picture, wallModule, "redo");
    EXPECT_FALSE(log.Contains(Log::Level::Warning, "No price found"));
    if (!CanRender()) GTEST_SKIP() << "no headless renderer: the room and the bill were checked, not the pictures";
}

}  // namespace
