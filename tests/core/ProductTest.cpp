/*
 * Checks how products carry one another, either by standing on a surface or by being attached to a
 * snap point. Tests spawn clones of the fixture's templates, attach them through a surface
 * collider or SetPoint, and then query the support chain, point occupancy or visibility. Some
 * effects are expected at once, while others are checked only after world.Tick(), so where a tick
 * stands is part of what is tested. Several tests edit a template or a shared list asset, which
 * changes what later clones or other points see.
 */
#include <gtest/gtest.h>

#include "ProductFixture.h"
#include "core/ProductArrayVariable.h"
#include "core/SnapPointProxy.h"

namespace StandardConfigurator::testing {
namespace {

class ProductTest : public ProductFixture {};

// Builds a tree over both kinds of support and reads it in both directions: upward from the
// carried product to its root, and downward from the root to everything it carries.
TEST_F(ProductTest, SupportChainsRunFromRootDown) {
    Surface* floor = Floor();
    Product* cabinet = Spawn("cabinet");
    PlaceOn(cabinet, floor, {0, 0});
    Product* shelf = Spawn("shelf");
    ASSERT_TRUE(Snap(shelf)->SetPoint(Point(cabinet, "ShelfPoint")));
    Product* vase = Spawn("vase");
    PlaceOn(vase, cabinet->surfaces()[0], {0, 0});

    EXPECT_TRUE(cabinet->IsRoot());  // a room floor belongs to no product
    EXPECT_EQ(shelf->GetSupportProduct(), cabinet);
    EXPECT_EQ(vase->GetSupportRoot(), cabinet);
    EXPECT_EQ(cabinet->GetSupportedProducts(false), (std::vector<Product*>{vase, shelf}));  // surfaces first

    // A third level: a half shelf carried by the vase is impossible, so chain a second cabinet.
    Product* upper = Spawn("cabinet");
    // Placed after the vase on the same top, so it follows the vase in the lists below.
    PlaceOn(upper, cabinet->surfaces()[0], {0.2f, 0});
    Product* half = Spawn("half_shelf");
    ASSERT_TRUE(Snap(half)->SetPoint(Point(upper, "LeftPoint")));
    // The chain starts at the root and ends at the direct carrier, leaving out the product asked.
    EXPECT_EQ(half->GetSupportProducts(), (std::vector<Product*>{cabinet, upper}));
    // The recursive list goes depth first: the half shelf comes right after the upper cabinet that
    // carries it, and the cabinet's own snapped shelf follows once its surface is done.
    EXPECT_EQ(cabinet->GetSupportedProducts(true), (std::vector<Product*>{vase, upper, half, shelf}));
    EXPECT_TRUE(cabinet->HasSupportedProducts());
    EXPECT_FALSE(shelf->HasSupportedProducts());
}

// A product with no means of attachment is its own support root, so callers get a product back and
// not null.
TEST_F(ProductTest, RootsWithoutSupport) {
    GameObject* bare = world.CreateGameObject("bare");
    auto* plain = bare->AddComponent<Product>();
    EXPECT_TRUE(plain->IsRoot());
    EXPECT_TRUE(plain->GetSupportProducts().empty());
    EXPECT_EQ(plain->GetSupportRoot(), plain);

    // A snap product without a point is a root even when its surface collider stands on a product.
    Product* cabinet = Spawn("cabinet");
    PlaceOn(cabinet, Floor(), {0, 0});
    Product* shelf = Spawn("shelf");
    auto* collider = shelf->gameObject()->AddComponent<SurfaceCollider>();
    collider->floorSurfaces.push_back(Type("floor"));
    // The shelf now stands on the cabinet by its collider, yet its unset snap point decides the
    // answer.
    collider->SetSurface(cabinet->surfaces()[0]);
    EXPECT_TRUE(shelf->IsRoot());
}

TEST_F(ProductTest, CarriedProductsFollowTheirCarrier) {
    Product* cabinet = Spawn("cabinet");
    PlaceOn(cabinet, Floor(), {0, 0});
    Product* shelf = Spawn("shelf");
    SnapPoint* point = Point(cabinet, "ShelfPoint");
    Snap(shelf)->SetPoint(point);

    // No frame runs before the check, so the shelf has to be moved within this call.
    cabinet->surfaceCollider()->SetPosition({1, 0.5f});  // re-places everything it carries
    EXPECT_NEAR(Vector3::Distance(shelf->transform()->position(), point->transform()->position()), 0, 1e-5);

    cabinet->gameObject()->SetActive(false);
    // The check reads the shelf's own activeSelf flag, which must match the carrier's after this
    // call, not merely its visibility in the hierarchy.
    cabinet->UpdateAttachedPositions(true);
    EXPECT_FALSE(shelf->gameObject()->activeSelf());
    cabinet->gameObject()->SetActive(true);
    cabinet->UpdateAttachedPositions(true);
    EXPECT_TRUE(shelf->gameObject()->activeSelf());
}

// Covers both ways a point lists what it takes, directly or through a list asset, and what happens
// when that list changes or is absent.
TEST_F(ProductTest, FitsOnAndAllowedProducts) {
    Product* cabinet = Spawn("cabinet");
    Product* shelf = Spawn("shelf");
    Product* half = Spawn("half_shelf");
    Product* vase = Spawn("vase");
    EXPECT_TRUE(shelf->FitsOn(cabinet));
    EXPECT_TRUE(half->FitsOn(cabinet));   // through the shared list
    // Drops whatever the earlier calls logged, so the empty check speaks for the vase alone.
    warnings.clear();
    EXPECT_FALSE(vase->FitsOn(cabinet));  // no draggable: fits nowhere, silently
    EXPECT_TRUE(warnings.empty());

    // The shared list is read when asked, so editing the asset changes every point using it.
    auto* list = world.assets().LoadAs<ProductArrayVariable>("lists/half_shelves.json");
    ASSERT_NE(list, nullptr);
    SnapPoint* left = Point(cabinet, "LeftPoint");
    // Allowed lists hold templates, so a spawned clone is matched by the template it came from.
    Product* halfTemplate = half->sourcePrefab.get();
    EXPECT_TRUE(left->IsProductAllowed(halfTemplate));
    list->value.clear();
    EXPECT_FALSE(left->IsProductAllowed(halfTemplate));
    EXPECT_FALSE(half->FitsOn(cabinet));
    // Only the asset is edited, yet the right point now takes the full shelf, because it reads the
    // same list.
    list->value.push_back(shelf->sourcePrefab);
    EXPECT_TRUE(Point(cabinet, "RightPoint")->IsProductAllowed(shelf->sourcePrefab.get()));

    // A missing variable allows nothing.
    SnapPoint* orphan = world.CreateGameObject("orphan")->AddComponent<SnapPoint>();
    // The cast selects the constructor that takes a variable, giving a reference that has a
    // variable mode but no variable.
    orphan->allowedProducts = ProductArrayReference(static_cast<ProductArrayVariable*>(nullptr));
    EXPECT_FALSE(orphan->IsProductAllowed(halfTemplate));
}

// A refused attachment must leave no trace: the occupier, the second shelf's position and its own
// point stay as they were.
TEST_F(ProductTest, SetPointRefusesAPointHeldByAnother) {
    Product* cabinet = Spawn("cabinet");
    SnapPoint* point = Point(cabinet, "ShelfPoint");
    Product* first = Spawn("shelf");
    Product* second = Spawn("shelf");
    second->transform()->SetPosition({5, 5, 5});
    // Ends at 3: one for the first attachment, none for the refused one, and two for the
    // re-attachment, a release plus an occupation.
    int changes = 0;
    point->onOccupierChanged.AddListener([&] { ++changes; });

    EXPECT_TRUE(Snap(first)->SetPoint(point));
    EXPECT_FALSE(Snap(second)->SetPoint(point));
    EXPECT_EQ(point->occupier(), Snap(first));
    EXPECT_EQ(second->transform()->position(), Vector3(5, 5, 5));
    EXPECT_EQ(Snap(second)->point.get(), nullptr);

    EXPECT_TRUE(Snap(first)->SetPoint(point));  // re-attaching releases and re-occupies
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(point->occupier(), Snap(first));
}

// The full-width point and the two half points claim shared space through proxies, so taking one
// hides those that overlap it.
TEST_F(ProductTest, ProxiesShareCompartments) {
    Product* cabinet = Spawn("cabinet");
    world.Tick();
    SnapPoint* full = Point(cabinet, "ShelfPoint");
    SnapPoint* left = Point(cabinet, "LeftPoint");
    SnapPoint* right = Point(cabinet, "RightPoint");
    Product* shelf = Spawn("shelf");

    Snap(shelf)->SetPoint(full);
    EXPECT_TRUE(left->Hidden());   // at once, no frame needed
    EXPECT_TRUE(right->Hidden());
    EXPECT_TRUE(full->Hidden());   // its own claim counts too
    Snap(shelf)->SetPoint(nullptr);
    EXPECT_FALSE(left->Hidden());
    EXPECT_FALSE(full->Hidden());

    // A half shelf claims only its side: the full point loses part of its space and hides, while
    // the right half stays free.
    Product* half = Spawn("half_shelf");
    Snap(half)->SetPoint(left);
    EXPECT_TRUE(full->Hidden());
    EXPECT_FALSE(right->Hidden());
    // The full point has no occupier of its own here; the half shelf's claim alone is enough to
    // refuse it.
    EXPECT_FALSE(Snap(shelf)->FitsOn(full));
}

// In contrast to the proxy test, a frame runs before each check of the blocked point.
TEST_F(ProductTest, BlockedPointsHideWhileTheBlockerIsOccupied) {
    Product* cabinet = Spawn("cabinet");
    SnapPoint* low = Point(cabinet, "LowPoint");
    world.Tick();
    EXPECT_FALSE(low->Hidden());
    Product* shelf = Spawn("shelf");
    Snap(shelf)->SetPoint(Point(cabinet, "ShelfPoint"));
    world.Tick();
    EXPECT_TRUE(low->Hidden());

    // Put in front, the empty entry has index 0, the number named in the warning, and moves the
    // real blocker to index 1. The null must be reported without upsetting the evaluation of the
    // rest.
    low->blockedBy.insert(low->blockedBy.begin(), Ref<SnapPoint>());
    Snap(shelf)->SetPoint(nullptr);
    // Cleared right before the tick, since the check compares the whole list and expects exactly
    // one warning from one frame.
    warnings.clear();
    world.Tick();
    EXPECT_FALSE(low->Hidden());
    EXPECT_EQ(warnings, std::vector<std::string>{"BlockedBy[0] is null. Fix SnapPoint references."});
}

TEST_F(ProductTest, DuplicatePointsHideTheLaterOne) {
    struct Case {
        float distance;
        int hiddenCount;
    };
    // Brackets the tolerance: points 0.005 apart count as doubles, while those exactly 0.01 apart
    // do not.
    for (Case c : {Case{0.005f, 1}, Case{0.01f, 0}, Case{0.0f, 1}}) {
        // Walks a copy, as destroying points may change the shared list during the loop. The tick
        // that follows lets the removals take effect, so points from the cabinet or the previous
        // case cannot act as twins.
        for (SnapPoint* p : std::vector<SnapPoint*>(SnapPoint::all)) world.Destroy(p->gameObject());
        world.Tick();
        std::vector<SnapPoint*> points;
        for (int i = 0; i < 2; ++i) {
            GameObject* go = world.CreateGameObject("dup");
            go->transform()->SetPosition({c.distance * i, 1, 0});
            auto* p = go->AddComponent<SnapPoint>();
            p->disableDoubles = true;
            points.push_back(p);
        }
        world.Tick();
        int hidden = points[0]->Hidden() + points[1]->Hidden();
        EXPECT_EQ(hidden, c.hiddenCount) << "distance " << c.distance;
        if (hidden == 1) {  // the one evaluated first hides
            EXPECT_TRUE(points[0]->Hidden());
        }
        // An occupied point is never a double itself; its free twin hides behind it.
        GameObject* holder = world.CreateGameObject("holder");
        holder->AddComponent<Product>();
        // Occupying the point that hid before swaps the roles: for 0.005 it shows again and its
        // twin hides, while for 0.01 both stay visible.
        holder->AddComponent<DraggableSnap>()->SetPoint(points[0]);
        world.Tick();
        EXPECT_FALSE(points[0]->Hidden()) << "distance " << c.distance;
        EXPECT_EQ(points[1]->Hidden(), c.hiddenCount == 1) << "distance " << c.distance;
    }
}

TEST_F(ProductTest, StartProductsAreCreatedOnTheirPoint) {
    GameObject* shelfTemplate = Template("shelf");
    GameObject* cabinetTemplate = Template("cabinet");
    SnapPoint* templatePoint = cabinetTemplate->transform()->Find("ShelfPoint")->gameObject()->GetComponent<SnapPoint>();
    // Set on the template before spawning, so that the clone carries it along.
    templatePoint->startProduct = shelfTemplate->GetComponent<DraggableSnap>();

    Product* cabinet = Spawn("cabinet");
    world.Tick();
    DraggableSnap* started = Point(cabinet, "ShelfPoint")->occupier();
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->product()->sourcePrefab.get(), shelfTemplate->GetComponent<Product>());

    GameObject* copy = world.Instantiate(cabinetTemplate);
    // Has to be cleared between Instantiate and the first tick, as the start product is expected
    // by the end of that tick.
    copy->GetComponent<Product>()->spawnWithStartProducts = false;
    world.Tick();
    EXPECT_EQ(copy->GetComponentsInChildren<SnapPoint>()[0]->occupier(), nullptr);
    // The template was edited in place; without this, later clones would still bring a shelf.
    templatePoint->startProduct = nullptr;
}

// The removal must cascade over two levels: the half shelf hangs on the upper cabinet, not on the
// one being destroyed.
TEST_F(ProductTest, DestroyingACabinetDestroysWhatItCarries) {
    Product* cabinet = Spawn("cabinet");
    PlaceOn(cabinet, Floor(), {0, 0});
    Product* shelf = Spawn("shelf");
    Snap(shelf)->SetPoint(Point(cabinet, "ShelfPoint"));
    Product* upper = Spawn("cabinet");
    PlaceOn(upper, cabinet->surfaces()[0], {0, 0});
    Product* half = Spawn("half_shelf");
    Snap(half)->SetPoint(Point(upper, "LeftPoint"));
    size_t before = Product::all.size();

    // A Ref tests false once its object is gone, whereas the raw pointers would dangle after the
    // tick.
    Ref<Product> refs[] = {Ref<Product>(shelf), Ref<Product>(upper), Ref<Product>(half)};
    world.Destroy(cabinet->gameObject());
    world.Tick();
    for (auto& r : refs) EXPECT_FALSE(r);
    // Four go: the cabinet, its shelf, the upper cabinet and the half shelf.
    EXPECT_EQ(Product::all.size(), before - 4);
}

// References inside a template's tree must be redirected to the clone's own parts; otherwise
// occupying a point in one cabinet would block or hide points in another.
TEST_F(ProductTest, ClonesPointAtTheirOwnPointsAndProxies) {
    Product* a = Spawn("cabinet");
    Product* b = Spawn("cabinet");
    // With two clones, references left on the template or shared between the copies would fail for
    // at least one of them.
    for (Product* clone : {a, b}) {
        SnapPoint* low = Point(clone, "LowPoint");
        SnapPoint* full = Point(clone, "ShelfPoint");
        EXPECT_EQ(low->blockedBy[0].get(), full);
        auto* compartment = clone->transform()->Find("Compartment")->gameObject()->GetComponent<SnapPointProxy>();
        EXPECT_EQ(full->proxies[0].get(), compartment);
        EXPECT_EQ(full->product.get(), clone);
    }
    EXPECT_NE(Point(a, "ShelfPoint"), Point(b, "ShelfPoint"));
    // References that leave the tree keep their target.
    EXPECT_EQ(Point(a, "ShelfPoint")->allowedProducts.ValuePtr()->at(0).get(), Template("shelf")->GetComponent<Product>());
}

}  // namespace
}  // namespace StandardConfigurator::testing
