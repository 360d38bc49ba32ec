/*
 * Checks the geometry under product placement: rays against surfaces, footprints on walls and
 * floors, and the pushes, snaps and collision tests between footprints. A surface is a centred
 * rectangle with its own frame, and a footprint is a rectangle in that frame that moves with the
 * collider's position. A collider must be put on a surface before it is positioned, and that
 * surface then lists it as a neighbour for the others. Most tests walk through a table of cases
 * with hand-computed rects and use SCOPED_TRACE to name the case that fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProductFixture.h"
#include "platform/math/Ray.h"

namespace StandardConfigurator::testing {
namespace {

// Absolute tolerance for float rounding; the tables use decimals such as 0.3 that have no exact
// binary form.
constexpr float kEps = 1e-5f;

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.width, expected.width, kEps);
    EXPECT_NEAR(actual.height, expected.height, kEps);
}

void ExpectVector(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// A ray straight at the plane z = 0 that meets it at (x, y).
Ray RayAt(float x, float y) { return Ray({x, y, -5}, {0, 0, 1}); }

class SurfaceGeometryTest : public ProductFixture {
protected:
    // A wall in the plane z = 0 (normal +z), its frame the world's x and y.
    Surface* Wall(Vector2 size = {4, 2.5f}, Vector3 position = {}) {
        // Without rotation or offset, local points equal world x and y, so the expected values can
        // be read directly.
        return RoomSurface("wall", size, position, {0, 0, 0});
    }
    // A footprint on `surface`, placed at `at`; no product behind it.
    SurfaceCollider* Footprint(Surface* surface, Vector2 at, Rect wallCollider = {0.5f, 0.5f, 1, 0.5f}) {
        auto* col = world.CreateGameObject("footprint")->AddComponent<SurfaceCollider>();
        col->wallSurfaces.push_back(Type("wall"));
        col->floorSurfaces.push_back(Type("floor"));
        // Gives the right edge, the top edge and the size: the default (0.5, 0.5, 1, 0.5) spans x
        // -0.5 to 0.5 and y 0 to 0.5 around the position.
        col->wallCollider = wallCollider;
        // Has to come before SetPosition, which without a surface just logs a warning and leaves
        // the position alone.
        col->SetSurface(surface);
        col->SetPosition(at);
        return col;
    }
    static std::vector<SurfaceCollider*> Registered(Surface* s) {
        std::vector<SurfaceCollider*> out;
        for (auto& c : s->objects) out.push_back(c.get());
        return out;
    }
};

TEST_F(SurfaceGeometryTest, RaycastClampsAndReportsBounds) {
    Surface* s = Wall({2, 1});
    struct Case {
        const char* name;
        Ray ray;
        bool hits;
        bool inBounds;
        Vector2 unclamped, clamped;
        float enter;
    };
    // The wall spans x -1 to 1 and y -0.5 to 0.5, and RayAt starts at z -5, so a hit has enter 5.
    // The point (1.5, 0.7) is clamped on each axis by itself to (1, 0.5).
    const Case cases[] = {
        {"outside on both axes", RayAt(1.5f, 0.7f), true, false, {1.5f, 0.7f}, {1, 0.5f}, 5},
        {"inside", RayAt(0.2f, -0.3f), true, true, {0.2f, -0.3f}, {0.2f, -0.3f}, 5},
        {"on the corner: closed range", RayAt(1, -0.5f), true, true, {1, -0.5f}, {1, -0.5f}, 5},
        {"below", RayAt(-0.4f, -2), true, false, {-0.4f, -2}, {-0.4f, -0.5f}, 5},
        {"from the back side", Ray({0.1f, 0.1f, 3}, {0, 0, -1}), true, true, {0.1f, 0.1f}, {0.1f, 0.1f}, 3},
        {"plane behind the origin", Ray({0, 0, 3}, {0, 0, 1}), false, false, {}, {}, 0},
        {"parallel", Ray({0, 0, -1}, {1, 0, 0}), false, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceHit hit;
        // Starts from wrong values, so the two misses also prove that Raycast resets the result
        // instead of leaving it untouched.
        hit.inBounds = true;
        hit.enter = 99;
        ASSERT_EQ(s->Raycast(c.ray, hit), c.hits);
        EXPECT_EQ(hit.inBounds, c.inBounds);
        EXPECT_NEAR(hit.pointUnclamped.x, c.unclamped.x, kEps);
        EXPECT_NEAR(hit.pointUnclamped.y, c.unclamped.y, kEps);
        EXPECT_NEAR(hit.pointClamped.x, c.clamped.x, kEps);
        EXPECT_NEAR(hit.pointClamped.y, c.clamped.y, kEps);
        EXPECT_NEAR(hit.enter, c.enter, kEps);
    }
}

TEST_F(SurfaceGeometryTest, TurnedSurfaceMapsThroughItsOwnFrame) {
    // A side wall at x = 3 facing -x: its x axis runs along world +z.
    Surface* s = RoomSurface("wall", {2, 2}, {3, 1, 0}, {0, -90, 0});
    ExpectVector(s->ToPlane().normal, {-1, 0, 0});
    // Local x goes to world z and local y to world y, both from the centre (3, 1, 0): y is 1 +
    // 0.25 and z is 0.5.
    ExpectVector(s->LocalToWorld({0.5f, 0.25f}), {3, 1.25f, 0.5f});
    Vector2 back = s->WorldToLocal({3.7f, 1.25f, 0.5f});  // off the plane: depth dropped
    EXPECT_NEAR(back.x, 0.5f, kEps);
    EXPECT_NEAR(back.y, 0.25f, kEps);

    SurfaceHit hit;
    ASSERT_TRUE(s->Raycast(Ray({0, 1.5f, -0.5f}, {1, 0, 0}), hit));
    EXPECT_TRUE(hit.inBounds);
    EXPECT_NEAR(hit.enter, 3, kEps);
    // The ray meets x = 3 at height 1.5 and z -0.5, which is 0.5 above the centre and -0.5 along
    // the surface's x.
    EXPECT_NEAR(hit.pointUnclamped.x, -0.5f, kEps);
    EXPECT_NEAR(hit.pointUnclamped.y, 0.5f, kEps);
    // The rect is in the surface's own frame, so neither its position nor its turn shows up in it.
    ExpectRect(s->ToRect(), {-1, -1, 2, 2});
}

TEST_F(SurfaceGeometryTest, BestMatchPrefersInBoundsThenNearest) {
    // Surfaces parallel to z = 0 at increasing depth, each 2 x 1.
    auto at = [&](float z, Vector2 centre = {}) { return Wall({2, 1}, {centre.x, centre.y, z}); };
    Surface* nearOut = at(-4, {-1.5f, -0.7f});  // ray meets it 1 unit away at local (1.5, 0.7)
    Surface* farIn = at(0);                     // 5 units away, in bounds
    // The same place as farIn, which makes a real tie in which only the order in the list can
    // decide.
    Surface* farIn2 = at(0);
    Surface* nearer = at(-1);
    Surface* outFar = at(-4, {-1.6f, 0});       // local (1.6, 0): 0.6 outside
    Surface* outFar2 = at(-3, {-1.6f, 0});
    // The ray starts at z -5, so this wall is met at 3 and outFar already at 1. It still wins, as
    // it is about 0.54 outside against 0.6: out of bounds, the distance from the edge counts and
    // not the depth.
    Surface* outNear = at(-2, {-1.5f, -0.7f});  // √(0.25 + 0.04) outside
    const Ray ray = RayAt(0, 0);

    struct Case {
        const char* name;
        std::vector<Surface*> list;
        Surface* expected;
    };
    const Case cases[] = {
        {"in bounds far beats out of bounds near", {nearOut, farIn}, farIn},
        {"order does not matter for that", {farIn, nearOut}, farIn},
        {"equal enter: the earlier wins", {farIn2, farIn}, farIn2},
        {"smaller enter wins among in bounds", {farIn, nearer}, nearer},
        {"least outside wins among out of bounds", {outFar, outNear}, outNear},
        {"equal outside distance: the earlier wins", {outFar2, outFar}, outFar2},
        {"misses are skipped", {nullptr, outFar}, outFar},
        {"nothing hit", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SurfaceExtensions::GetBestMatch(c.list, ray), c.expected);
    }
    SurfaceHit hit;
    ASSERT_TRUE(nearOut->Raycast(ray, hit));
    // Confirms the outside distance used in the table: (1.5, 0.7) clamps to (1, 0.5), which leaves
    // 0.5 and 0.2.
    EXPECT_NEAR(Vector2::Distance(hit.pointClamped, hit.pointUnclamped), std::sqrt(0.25f + 0.04f), kEps);

    // This plane lies behind the ray's start at z -5, so it counts as a miss even though the ray's
    // line passes through its centre.
    Surface* behind = at(-6);
    EXPECT_EQ(SurfaceExtensions::GetBestMatch({behind}, ray), nullptr);
}

TEST_F(SurfaceGeometryTest, WallFootprintFollowsItsPosition) {
    Surface* wall = Wall();
    SurfaceCollider* col = Footprint(wall, {2, 1});
    ExpectRect(col->localRect(), {-0.5f, 0, 1, 0.5f});
    // The local rect shifted by the position: -0.5 + 2 = 1.5 and 0 + 1 = 1.
    ExpectRect(col->rect(), {1.5f, 1, 1, 0.5f});
    ExpectVector(col->transform()->position(), {2, 1, 0});
    col->SetAabbAngle(1);  // quarter turns apply to floor placement only
    ExpectRect(col->localRect(), {-0.5f, 0, 1, 0.5f});
}

TEST_F(SurfaceGeometryTest, FloorFootprintTurnsByQuarterTurns) {
    struct Case {
        Rect floorCollider;
        int32_t angle;
        Rect expected;
    };
    const Rect skewed{0.6f, 0.5f, 1, 0.6f};  // x -0.4..0.6, depth -0.1..0.5
    // Unturned, x stays and depth maps to -y, so depth -0.1 to 0.5 becomes y -0.5 to 0.1. One
    // quarter turn puts depth on x and x on y, the second gives -x and depth, the third -depth and
    // -x. Above 3 the angle wraps round, 5 acting like 1, while -1 acts like 0 and not like 3. The
    // skewed rect is needed because a centred one looks the same after a half turn.
    const Case cases[] = {
        {{0.5f, 0.3f, 1, 0.6f}, 1, {-0.3f, -0.5f, 0.6f, 1}},
        {skewed, 0, {-0.4f, -0.5f, 1, 0.6f}},
        {skewed, 1, {-0.1f, -0.4f, 0.6f, 1}},
        {skewed, 2, {-0.6f, -0.1f, 1, 0.6f}},
        {skewed, 3, {-0.5f, -0.6f, 0.6f, 1}},
        {skewed, 4, {-0.4f, -0.5f, 1, 0.6f}},
        {skewed, 5, {-0.1f, -0.4f, 0.6f, 1}},
        {skewed, -1, {-0.4f, -0.5f, 1, 0.6f}},
    };
    Surface* floor = Floor();
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        auto* col = world.CreateGameObject("floor footprint")->AddComponent<SurfaceCollider>();
        col->floorSurfaces.push_back(Type("floor"));
        col->floorCollider = c.floorCollider;
        col->SetAabbAngle(c.angle);  // on no surface: only stored
        col->SetSurface(floor);
        col->SetPosition({1, -1});
        ExpectRect(col->localRect(), c.expected);
        // A move shifts the turned rect by (1, -1) and leaves its size alone.
        ExpectRect(col->rect(), {c.expected.x + 1, c.expected.y - 1, c.expected.width, c.expected.height});
    }
}

TEST_F(SurfaceGeometryTest, FloorPlacementStandsTheObjectUp) {
    Surface* floor = Floor();  // normal world up; its y axis runs along world -z
    Product* vase = Spawn("vase");
    PlaceOn(vase, floor, {1, 0.5f});
    Transform* t = vase->transform();
    ExpectVector(t->up(), {0, 1, 0});
    ExpectVector(t->forward(), floor->transform()->rotation() * Vector3(0, -1, 0));
    // The local y of 0.5 becomes world z -0.5, because the floor's y axis runs along -z.
    ExpectVector(t->position(), {1, 0, -0.5f});
    // The object's local depth maps onto the surface's -y: the footprint's front edge is its smallest y.
    ExpectRect(vase->surfaceCollider()->rect(), {0.95f, 0.45f, 0.1f, 0.1f});

    // A type listed for both wall and floor stands the object up as well.
    Surface* wall = Wall();
    auto* both = world.CreateGameObject("both")->AddComponent<SurfaceCollider>();
    both->wallSurfaces.push_back(Type("wall"));
    // With the type in both lists the floor rule wins: the object's up follows the wall's normal,
    // +z, and not the wall's own y axis.
    both->floorSurfaces.push_back(Type("wall"));
    both->SetSurface(wall);
    ExpectVector(both->transform()->up(), {0, 0, 1});
}

TEST_F(SurfaceGeometryTest, SetSurfaceRegistersOnceAndMoves) {
    Surface* a = Wall();
    Surface* b = Wall({4, 2.5f}, {0, 0, 3});
    SurfaceCollider* col = Footprint(a, {0, 0});
    EXPECT_EQ(Registered(a), (std::vector<SurfaceCollider*>{col}));

    col->Unregister();  // the undoable delete keeps `surface`
    EXPECT_EQ(col->surface(), a);
    col->SetSurface(a);  // the current surface: nothing at all, not even registration
    EXPECT_TRUE(a->objects.empty());
    // Called twice to show that a footprint already in the list is not added again, which would
    // make it count as two neighbours.
    col->Reregister();
    col->Reregister();
    EXPECT_EQ(Registered(a), (std::vector<SurfaceCollider*>{col}));

    // Turned by 30 degrees, so that the collider taking over the new surface's rotation can be
    // seen.
    b->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    col->SetSurface(b);
    EXPECT_TRUE(a->objects.empty());
    EXPECT_EQ(Registered(b), (std::vector<SurfaceCollider*>{col}));
    EXPECT_NEAR(Quaternion::Angle(col->transform()->rotation(), b->transform()->rotation()), 0, 1e-3);
    ExpectVector(col->transform()->position(), {0, 0, 0});  // SetSurface does not move it

    col->SetSurface(nullptr);
    EXPECT_TRUE(b->objects.empty());
    // Drops earlier messages, so the comparison below sees just the one from SetPosition.
    warnings.clear();
    col->SetPosition({1, 1});
    EXPECT_EQ(warnings, (std::vector<std::string>{"No surface set. Set surface with SetSurface before positioning."}));
    EXPECT_EQ(col->localPos(), Vector2(0, 0));

    // One collider is destroyed without a surface and one while registered; after the tick the
    // second must be gone from the wall's list too.
    world.Destroy(col->gameObject());
    SurfaceCollider* other = Footprint(a, {0, 0});
    world.Destroy(other->gameObject());
    world.Tick();
    EXPECT_TRUE(a->objects.empty());
}

TEST_F(SurfaceGeometryTest, ColliderAddedAfterItsProductCarriesItsLoad) {
    GameObject* go = world.CreateGameObject("sideboard");
    Product* sideboard = go->AddComponent<Product>();
    // Added after the product on purpose: the link between the two must also be made in this
    // order, or a later move would leave the load behind.
    auto* col = go->AddComponent<SurfaceCollider>();
    col->wallSurfaces.push_back(Type("wall"));
    EXPECT_EQ(col->product.get(), sideboard);
    GameObject* topObject = world.CreateGameObject("top", go->transform());
    // Turns the surface's normal from local +z to up, so the top can carry things like a floor.
    topObject->transform()->SetLocalRotation(Quaternion::Euler(-90, 0, 0));
    topObject->AddComponent<Surface>()->surfaceType = Type("floor");
    Product* vase = Spawn("vase");
    PlaceOn(vase, sideboard->surfaces()[0], {0.1f, 0});

    PlaceOn(sideboard, Wall(), {1, 0.5f});  // moving it re-places what stands on it
    // The top sits at the sideboard's origin, so the vase lands at 1 + 0.1 along x and at height
    // 0.5.
    ExpectVector(vase->transform()->position(), {1.1f, 0.5f, 0});
}

TEST_F(SurfaceGeometryTest, PushesPlaceOneEdge) {
    Surface* wall = Wall();
    SurfaceCollider* col = Footprint(wall, {0, 0});  // localRect (-0.5, 0, 1, 0.5)
    struct Case {
        const char* name;
        // A pointer to the member function lets one table drive all four pushes, which share the
        // signature of line and spacing.
        void (SurfaceCollider::*push)(float, float);
        float at, spacing;
        Rect expected;
    };
    // The spacing leads away from the line: 1 + 0.02 for the left edge, but -1 - 0.02 = -1.02 for
    // the right edge, which puts x at -2.02. The other axis keeps its start, x -0.2 or y 0.3.
    const Case cases[] = {
        {"left edge right of the line", &SurfaceCollider::PushAgainstLeft, 1, 0.02f, {1.02f, 0.3f, 1, 0.5f}},
        {"right edge left of the line", &SurfaceCollider::PushAgainstRight, -1, 0.02f, {-2.02f, 0.3f, 1, 0.5f}},
        {"bottom edge above the line", &SurfaceCollider::PushAgainstDown, -1, 0.1f, {-0.2f, -0.9f, 1, 0.5f}},
        {"top edge below the line", &SurfaceCollider::PushAgainstUp, 1, 0.1f, {-0.2f, 0.4f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        col->SetPosition({0.3f, 0.3f});
        (col->*c.push)(c.at, c.spacing);
        ExpectRect(col->rect(), c.expected);
        // The object itself has to move along with the rect, not just the stored position.
        ExpectVector(col->transform()->position(), {col->localPos().x, col->localPos().y, 0});
    }
}

TEST_F(SurfaceGeometryTest, SnapAllignedUsesTheRectsFromTheStart) {
    Surface* wall = Wall();
    // The bias is how close two edges must be to snap, the spacing the gap left between
    // neighbours. Flush edges get no spacing.
    const float bias = 0.03f, spacing = 0.05f;
    struct Case {
        const char* name;
        Rect other;        // wallCollider of the neighbour, placed at (0, 0)
        Vector2 from;      // this 1 x 0.5 footprint's position
        Rect expected;
    };
    // Beside on the right, the left edge starts at 0.52, which is 0.02 from the neighbour's edge
    // at 0.5, so it goes to 0.55. The flush case beside it shows that bottoms align even across a
    // gap of 0.2.
    const Case cases[] = {
        {"beside on the right", {0.5f, 0.5f, 1, 0.5f}, {1.02f, 0.3f}, {0.55f, 0.3f, 1, 0.5f}},
        {"beside on the left", {0.5f, 0.5f, 1, 0.5f}, {-0.99f, 0.3f}, {-1.55f, 0.3f, 1, 0.5f}},
        {"on top, left edges flush", {0.5f, 0.5f, 1, 0.5f}, {0.02f, 0.51f}, {-0.5f, 0.55f, 1, 0.5f}},
        {"under it, right edges flush", {0.5f, 0.5f, 1, 0.5f}, {-0.025f, -0.52f}, {-0.5f, -0.55f, 1, 0.5f}},
        {"bottoms flush beside", {0.5f, 0.5f, 1, 0.5f}, {1.2f, -0.02f}, {0.7f, 0, 1, 0.5f}},
        {"far away: untouched", {0.5f, 0.5f, 1, 0.5f}, {1.5f, 1}, {1, 1, 1, 0.5f}},
        // A 0.04 wide post: rule 1 pushes beside it, then rule 3, tested on the
        // starting rects, makes the left edges flush: the later push wins.
        {"later push on the same axis wins", {0.04f, 0.5f, 0.04f, 0.5f}, {0.525f, 0.6f}, {0, 0.6f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceCollider* other = Footprint(wall, {0, 0}, c.other);
        SurfaceCollider* col = Footprint(wall, c.from);
        col->SnapAlligned(other, bias, spacing);
        ExpectRect(col->rect(), c.expected);
        // Removed at once, so the next case does not find the footprints of this one on the shared
        // wall.
        world.DestroyImmediate(other->gameObject());
        world.DestroyImmediate(col->gameObject());
    }
}

TEST_F(SurfaceGeometryTest, SnapSolidTakesTheShortestWayOut) {
    Surface* wall = Wall();
    const float bias = 0.03f, spacing = 0.05f;
    const Rect square{0.5f, 1, 1, 1};  // 1 x 1 from (-0.5, 0)
    struct Case {
        const char* name;
        Vector2 from;
        Rect expected;
    };
    // From the right, x 0.4 to 1.4 overlaps the neighbour by 0.1, less than on any other side, so
    // the left edge goes to 0.55 and y stays at 0.2. Full overlap gives 1 on every side, and the
    // tie goes to the right of the neighbour. A gap of 0.06 is still closed to 0.05, while one of
    // 0.09 lies beyond bias plus spacing.
    const Case cases[] = {
        {"equal penetrations: left case", {0, 0}, {0.55f, 0, 1, 1}},
        {"overlap from the right", {0.9f, 0.2f}, {0.55f, 0.2f, 1, 1}},
        {"overlap from the left, tops aligned", {-0.8f, 0.02f}, {-1.55f, 0, 1, 1}},
        {"from above, left edges aligned", {-0.02f, 0.8f}, {-0.5f, 1.05f, 1, 1}},
        {"from below", {0.4f, -0.9f}, {-0.1f, -1.05f, 1, 1}},
        {"gap inside the margin closes to spacing", {1.06f, 0.5f}, {0.55f, 0.5f, 1, 1}},
        {"gap beyond the margin: untouched", {1.09f, 0.5f}, {0.59f, 0.5f, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceCollider* other = Footprint(wall, {0, 0}, square);
        SurfaceCollider* col = Footprint(wall, c.from, square);
        col->SnapSolid(other, bias, spacing);
        ExpectRect(col->rect(), c.expected);
        world.DestroyImmediate(other->gameObject());
        world.DestroyImmediate(col->gameObject());
    }
}

TEST_F(SurfaceGeometryTest, KeepInsideSurfaceLaterPushWins) {
    Surface* wall = Wall({4, 2});  // x -2..2, y -1..1
    struct Case {
        const char* name;
        Rect footprint;
        Vector2 from;
        Rect expected;
    };
    const Rect box{0.5f, 0.5f, 1, 0.5f};
    // With the margin of 0.01 the room is x -1.99 to 1.99 and y -0.99 to 0.99. The 5 wide
    // footprint fits neither way: the left push puts it at -1.99, then the right push sets its
    // right edge to 1.99, so it starts at -3.01.
    const Case cases[] = {
        {"past the left edge", box, {-1.8f, 0}, {-1.99f, 0, 1, 0.5f}},
        {"past the right edge", box, {2.3f, 0}, {0.99f, 0, 1, 0.5f}},
        {"past the bottom", box, {0, -1.2f}, {-0.5f, -0.99f, 1, 0.5f}},
        {"past the top corner", box, {1.9f, 0.8f}, {0.99f, 0.49f, 1, 0.5f}},
        {"inside: untouched", box, {0, 0}, {-0.5f, 0, 1, 0.5f}},
        {"wider than the surface ends right", {2.5f, 0.5f, 5, 0.5f}, {0, 0}, {-3.01f, 0, 5, 0.5f}},
        {"taller than the surface ends at the top", {0.5f, 1.5f, 1, 3}, {0, 0}, {-0.5f, -2.01f, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceCollider* col = Footprint(wall, c.from, c.footprint);
        col->KeepInsideSurface(0.01f);
        ExpectRect(col->rect(), c.expected);
        world.DestroyImmediate(col->gameObject());
    }
}

TEST_F(SurfaceGeometryTest, CollisionsIgnoreTouchingAndTheMargin) {
    Surface* wall = Wall();
    struct Case {
        const char* name;
        float overlap;  // how far the neighbour reaches into this footprint along x
        bool collides;
    };
    // The two small overlaps enclose the margin: 0.0005 is taken as rounding, 0.002 as a
    // collision. Without it, products placed edge to edge could collide through float error.
    const Case cases[] = {
        {"apart", -0.01f, false},
        {"sharing an edge", 0, false},
        {"overlap 0.0005", 0.0005f, false},
        {"overlap 0.002", 0.002f, true},
        {"deep overlap", 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceCollider* col = Footprint(wall, {0, 0});
        // The neighbour's left edge lies at 0.5 minus the overlap, against this footprint's right
        // edge at 0.5. The shift of 0.1 in y leaves plenty of overlap there, so x alone decides.
        SurfaceCollider* other = Footprint(wall, {1 - c.overlap, 0.1f});
        EXPECT_EQ(col->CollidesWithAnything(), c.collides);
        // Asked from both sides, because the result must not depend on which of the two is
        // dragged.
        EXPECT_EQ(other->CollidesWithAnything(), c.collides);
        EXPECT_EQ(col->GetCollisions().size(), c.collides ? 1u : 0u);
        world.DestroyImmediate(other->gameObject());
        world.DestroyImmediate(col->gameObject());
    }
}

TEST_F(SurfaceGeometryTest, CollisionsHonourDisabledCollidersAndForce) {
    Surface* wall = Wall();
    SurfaceCollider* col = Footprint(wall, {0, 0});
    SurfaceCollider* first = Footprint(wall, {0.5f, 0});
    // Spans x -1 to 0: it overlaps col and last, and merely touches first at x 0.
    SurfaceCollider* off = Footprint(wall, {-0.5f, 0});
    SurfaceCollider* last = Footprint(wall, {0, 0.25f});
    Footprint(Wall(), {0, 0});  // same place on another surface: not a neighbour
    off->disableCollision = true;

    EXPECT_EQ(col->GetCollisions(), (std::vector<SurfaceCollider*>{first, last}));  // registration order
    col->disableCollision = true;
    EXPECT_TRUE(col->GetCollisions().empty());
    EXPECT_FALSE(col->CollidesWithAnything());
    // Force lifts the caller's own flag and nothing else, so `off` stays out of the result.
    EXPECT_EQ(col->GetCollisions(true), (std::vector<SurfaceCollider*>{first, last}));  // others' flag still counts
    EXPECT_TRUE(col->CollidesWithAnything(true));
    EXPECT_FALSE(off->CollidesWithAnything(false));
    EXPECT_EQ(off->GetCollisions(true), (std::vector<SurfaceCollider*>{last}));  // col is disabled, first only touches

    // The surface's own test sees every registered footprint, disabled or not, with strict overlap.
    EXPECT_TRUE(wall->CollidesWithAnything(Rect(-1.2f, 0.1f, 0.3f, 0.1f)));   // only `off` is there
    EXPECT_FALSE(wall->CollidesWithAnything(Rect(-2, 0, 1, 0.5f)));          // touches `off` at x = -1
}

}  // namespace
}  // namespace StandardConfigurator::testing
