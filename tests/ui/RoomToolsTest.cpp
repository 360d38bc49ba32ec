#include <gtest/gtest.h>

#include <map>

#include "MenusFixture.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/RuntimeUndo.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/GameObject.h"
#include "support/SkarvoPoints.h"
#include "ui/Duplicator.h"
#include "ui/ProductInspector.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

class RoomToolsTest : public MenusFixture {
protected:
    using Bill = std::map<std::string, int>;

    Bill Lines() {
        const auto bill = SkarvoProductOverview::OfRoom();
        Bill out;
        for (const auto& line : bill->products)
            out[line.id] += line.count;
        return out;
    }
    // Legs and doors from the module's accessory groups, a shelf on its first shelf point.
    void Furnish(SkarvoProduct* module) {
        module->accessoryButtons[1].Attach();
        module->accessoryButtons[3].Attach();
        SkarvoProduct* shelf = CatalogueServices::FindProduct("SHELF_70");
        ASSERT_NE(shelf, nullptr);
        auto* copy = world.Instantiate(shelf->gameObject())->GetComponent<SkarvoProduct>();
        copy->sourcePrefab = shelf;
        auto* snap = dynamic_cast<SkarvoDraggableSnap*>(copy->draggable());
        ASSERT_TRUE(snap && snap->SetPoint(PointWithId(module, 1)));
        Run(0.2f);
    }
    GameObject* Button(const char* name) { return Named(name); }
};

TEST_F(RoomToolsTest, DuplicatorCopiesAFurnishedModuleBesideItUntilTheFloorEnds) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    Furnish(module);
    const Bill one = Lines();
    ASSERT_GE(one.size(), 3u);
    ASSERT_NE(Button("DuplicateRight"), nullptr);
    ASSERT_NE(Button("DuplicateLeft"), nullptr);

    const size_t steps = RuntimeUndo::undoCount();
    Click(Button("DuplicateRight"));
    SkarvoProduct* copy = inspector->currentProduct();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, module);
    EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
    Bill two = one;
    for (auto& [id, count] : two)
        count *= 2;
    EXPECT_EQ(Lines(), two);
    const Rect a = module->surfaceCollider()->rect();
    const Rect b = copy->surfaceCollider()->rect();
    EXPECT_NEAR(b.xMax(), a.xMin(), 1e-3f);
    EXPECT_NEAR(b.y, a.y, 1e-3f);
    EXPECT_NEAR(copy->transform()->position().y, module->transform()->position().y, 1e-3f) << "stands on its legs";
    // The copy's own left side is the original: no button there.
    EXPECT_EQ(Button("DuplicateLeft"), nullptr);

    // Moved against the floor's right end (surface -x), the copy offers no right button and makes nothing.
    StandardConfigurator::SurfaceCollider* col = copy->surfaceCollider();
    const Rect floorRect = col->surface()->ToRect();
    col->SetPosition(col->localPos() + Vector2(floorRect.xMin() + 0.05f - col->rect().xMin(), 0));
    Run(0.2f);
    EXPECT_EQ(Button("DuplicateRight"), nullptr);
    EXPECT_NE(Button("DuplicateLeft"), nullptr);
    const size_t count = Product::all.size();
    EXPECT_EQ(Duplicator::instance()->Spawn(Duplicator::Side::Right), nullptr);
    EXPECT_EQ(Product::all.size(), count);
    EXPECT_EQ(inspector->currentProduct(), copy);

    RuntimeUndo::Undo();
    Run(0.2f);
    EXPECT_FALSE(copy->gameObject()->activeSelf());
    EXPECT_EQ(Lines(), one);
}

}  // namespace
