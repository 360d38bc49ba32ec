/*
 * Builds small scenes in a World and checks the colliders' bounds, the ray and overlap queries,
 * the layer matrix and the trigger contacts. The fixture's helpers place objects and attach
 * shapes; queries then go through the static Physics calls, while contacts are delivered by
 * world.Tick and recorded by TriggerProbe. Results are compared as ordered lists, so the order in
 * which colliders register is part of what is tested. Most expected distances follow from half
 * sizes, which are the size times the scale divided by two.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ContentLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

// Records the colliders it is told about, optionally switching an object off on first contact.
class TriggerProbe : public Component {
    SKARVO_TYPE(TriggerProbe, Component)

public:
    // Grows over the steps and is not cleared by a Tick, so tests compare running totals or clear
    // it themselves.
    std::vector<Collider*> touched;
    GameObject* deactivateOnContact = nullptr;
    void OnTriggerStay(Collider& other) override {
        touched.push_back(&other);
        if (deactivateOnContact) {
            deactivateOnContact->SetActive(false);
            // Cleared so that the switch happens on one contact only.
            deactivateOnContact = nullptr;
        }
    }
};
SKARVO_DEFINE_TYPE(TriggerProbe)

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

class PhysicsTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so colliders and layer settings do
    // not carry over from one to the next.
    World world;

    // The values are local: under a parent they combine with its position, rotation and scale.
    GameObject* Place(const char* name, Vector3 position, Vector3 euler = {}, Vector3 scale = Vector3::one(),
                      Transform* parent = nullptr) {
        GameObject* go = world.CreateGameObject(name, parent);
        go->transform()->SetLocalPosition(position);
        go->transform()->SetLocalEulerAngles(euler);
        go->transform()->SetLocalScale(scale);
        return go;
    }
    BoxCollider* Box(GameObject* go, Vector3 size = Vector3::one(), bool trigger = false) {
        auto* c = go->AddComponent<BoxCollider>();
        // The fields are set after the component was added, so the queries have to read the
        // current values, not those at registration.
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    BoxCollider* Box(const char* name, Vector3 position, Vector3 size = Vector3::one(), bool trigger = false,
                     int layer = 0) {
        GameObject* go = Place(name, position);
        go->layer = layer;
        return Box(go, size, trigger);
    }
    SphereCollider* Sphere(GameObject* go, float radius) {
        auto* c = go->AddComponent<SphereCollider>();
        c->radius = radius;
        return c;
    }
    // The direction picks the axis of the height: 0 is x, 1 is y and 2 is z. The height includes
    // both round ends.
    CapsuleCollider* Capsule(GameObject* go, float radius, float height, int direction = 1) {
        auto* c = go->AddComponent<CapsuleCollider>();
        c->radius = radius;
        c->height = height;
        c->direction = direction;
        return c;
    }
    // Gives a braced list the type of the probes' and queries' results, so pointers to different
    // shapes can be compared as Collider pointers.
    static std::vector<Collider*> All(std::vector<Collider*> list) { return list; }
};

TEST_F(PhysicsTest, ShapesFollowTheObjectsScaleRotationAndCentre) {
    struct Case {
        const char* name;
        Collider* collider;
        Vector3 center, extents;
    };
    // The offset is scaled as well: 1 + 0.5 x 2 puts the centre at x = 2. The negative scale
    // counts by its size, so the half height is 2 x 1 / 2 = 1.
    BoxCollider* box = Box(Place("box", {1, 0, 0}, {}, {2, -1, 1}), {1, 2, 3});
    box->center = {0.5f, 0, 0};
    BoxCollider* turned = Box(Place("turned", {0, 0, 0}, {0, 90, 0}), {1, 2, 4});
    // A sphere stays round under uneven scale: the largest factor, 3 without its sign, gives 0.5 x
    // 3 = 1.5.
    SphereCollider* sphere = Sphere(Place("sphere", {0, 1, 0}, {}, {1, -3, 2}), 0.5f);
    // The height follows the scale along its own axis, 4 x 2 / 2 = 4, and the radius the larger of
    // the other two, 0.5 x 3 = 1.5.
    CapsuleCollider* lying = Capsule(Place("lying", {}, {}, {2, 1, 3}), 0.5f, 4, 0);
    GameObject* parent = Place("parent", {}, {}, {2, 2, 2});
    // The parent doubles everything: the centre moves to x = 2, the radius becomes 1 and the half
    // height 2.
    CapsuleCollider* child = Capsule(Place("child", {1, 0, 0}, {}, Vector3::one(), parent->transform()), 0.5f, 2);
    // The height of 1 is less than the diameter of 2, so the radius alone sets the extents.
    CapsuleCollider* stubby = Capsule(Place("stubby", {}), 1, 1, 2);
    CapsuleCollider* upright = Capsule(Place("upright", {}, {0, 0, 90}), 0.25f, 2);
    const Case cases[] = {
        {"centre offset and negative scale", box, {2, 0, 0}, {1, 1, 1.5f}},
        {"quarter turn swaps x and z", turned, {0, 0, 0}, {2, 1, 0.5f}},
        {"sphere takes the largest scale", sphere, {0, 1, 0}, {1.5f, 1.5f, 1.5f}},
        {"capsule along x: radius by y/z, height by x", lying, {0, 0, 0}, {4, 1.5f, 1.5f}},
        {"capsule under a scaled parent", child, {2, 0, 0}, {1, 2, 1}},
        {"capsule shorter than its diameter is a sphere", stubby, {0, 0, 0}, {1, 1, 1}},
        {"capsule turned onto x", upright, {0, 0, 0}, {1, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        Bounds b = c.collider->bounds();
        ExpectNear(b.center, c.center, std::string(c.name) + " centre");
        ExpectNear(b.extents, c.extents, std::string(c.name) + " extents");
    }
}

TEST_F(PhysicsTest, RaycastTable) {
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float maxDistance;
        bool hit;
        float distance;
        Vector3 normal;
    };
    const float inf = INFINITY;
    // Each case runs against one shape at a time; the others are switched off.
    GameObject* box = Place("box", {0, 0, 5});
    Box(box, {2, 2, 2});
    GameObject* diamond = Place("diamond", {0, 0, 5}, {0, 45, 0});
    Box(diamond, {2, 2, 2});
    GameObject* sphere = Place("sphere", {0, 0, 5});
    Sphere(sphere, 1);
    GameObject* bigSphere = Place("bigSphere", {0, 0, 5}, {}, {4, 4, 4});
    Sphere(bigSphere, 0.5f);
    GameObject* capsule = Place("capsule", {0, 0, 5});
    Capsule(capsule, 0.5f, 3);
    struct Group {
        GameObject* target;
        std::vector<Case> cases;
    };
    // The share of x and of z in the unit normal of a face turned by 45 degrees.
    const float c45 = std::sqrt(0.5f);
    // The turned box has its near edge at 5 - sqrt(2), and its face recedes by 0.3 at x = 0.3. The
    // sphere hit 0.6 off centre lies sqrt(1 - 0.36) = 0.8 before the middle, at 4.2. The capsule's
    // upper cap is centred at y = 1, so a ray at 1.3 passes 0.3 above it and hits 0.4 before the
    // middle, at 4.6, with normal y 0.3 / 0.5 = 0.6. A ray starting inside a shape hits at
    // distance 0 with a normal facing against it.
    const Group groups[] = {
        {box,
         {{"box face", {0, 0, 0}, {0, 0, 1}, inf, true, 4, {0, 0, -1}},
          {"box from above", {0.5f, 9, 5}, {0, -1, 0}, inf, true, 8, {0, 1, 0}},
          {"box beside the ray", {1.1f, 0, 0}, {0, 0, 1}, inf, false, 0, {}},
          {"box behind the ray", {0, 0, 0}, {0, 0, -1}, inf, false, 0, {}},
          {"box beyond max distance", {0, 0, 0}, {0, 0, 1}, 3.9f, false, 0, {}},
          {"box at exactly max distance", {0, 0, 0}, {0, 0, 1}, 4, true, 4, {0, 0, -1}},
          {"box from inside", {0.2f, 0, 5}, {1, 0, 0}, inf, true, 0, {-1, 0, 0}}}},
        {diamond, {{"turned box side", {0.3f, 0, 0}, {0, 0, 1}, inf, true, 5 - std::sqrt(2.0f) + 0.3f, {c45, 0, -c45}}}},
        {sphere,
         {{"sphere off centre", {0, 0.6f, 0}, {0, 0, 1}, inf, true, 4.2f, {0, 0.6f, -0.8f}},
          {"sphere missed", {0, 1.01f, 0}, {0, 0, 1}, inf, false, 0, {}},
          {"sphere from inside", {0, 0, 5.5f}, {0, 0, 1}, inf, true, 0, {0, 0, -1}}}},
        {bigSphere, {{"scaled sphere", {0, 0, 0}, {0, 0, 1}, inf, true, 3, {0, 0, -1}}}},
        {capsule,
         {{"capsule side", {0, 1, 0}, {0, 0, 1}, inf, true, 4.5f, {0, 0, -1}},
          {"capsule cap", {0, 1.3f, 0}, {0, 0, 1}, inf, true, 4.6f, {0, 0.6f, -0.8f}},
          {"capsule along its axis", {0, -5, 5}, {0, 1, 0}, inf, true, 3.5f, {0, -1, 0}},
          {"capsule above its top", {0, 1.51f, 0}, {0, 0, 1}, inf, false, 0, {}},
          {"capsule from the side", {-5, 0, 5}, {1, 0, 0}, inf, true, 4.5f, {-1, 0, 0}}}},
    };
    GameObject* all[] = {box, diamond, sphere, bigSphere, capsule};
    for (const Group& g : groups) {
        for (GameObject* go : all) go->SetActive(go == g.target);
        for (const Case& c : g.cases) {
            RaycastHit hit;
            bool got = Physics::Raycast(Ray(c.origin, c.direction), hit, c.maxDistance);
            // Stops here on a mismatch, because the lines below use the collider of the hit.
            ASSERT_EQ(got, c.hit) << c.name;
            if (!got) {
                // A miss leaves no collider in the hit.
                EXPECT_EQ(hit.collider, nullptr) << c.name;
                continue;
            }
            EXPECT_EQ(hit.collider->gameObject(), g.target) << c.name;
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
            ExpectNear(hit.normal, c.normal, std::string(c.name) + " normal");
            // The distance is measured in world units along the normalized direction.
            ExpectNear(hit.point, c.origin + Vector3(c.direction).normalized() * c.distance,
                       std::string(c.name) + " point");
        }
    }
}

TEST_F(PhysicsTest, RaycastTakesTheNearestOnTheMaskedLayers) {
    Box("farther", {0, 0, 12}, Vector3::one(), false, 3);  // registered first, but further away
    BoxCollider* near = Box("near", {0, 0, 3}, Vector3::one(), true, 0);
    BoxCollider* middle = Box("middle", {0, 0, 6}, Vector3::one(), false, 1);
    BoxCollider* far = Box("far", {0, 0, 9}, Vector3::one(), false, 2);
    Ray ray({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* name;
        uint32_t mask;
        bool hitTriggers;
        Collider* expected;
    };
    // Each bit of the mask stands for one layer. With layer 1 masked out and triggers skipped,
    // both the near and the middle box drop out, and the box at 9 wins over the one at 12.
    const Case cases[] = {
        {"everything", Physics::AllLayers, true, near},
        {"triggers skipped", Physics::AllLayers, false, middle},
        {"layer 1 masked out", ~(1u << 1), false, far},
        {"only layer 0", 1u << 0, true, near},
        {"only layer 0 without triggers", 1u << 0, false, nullptr},
        {"empty mask", 0, true, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast(ray, hit, INFINITY, c.mask, c.hitTriggers), c.expected != nullptr) << c.name;
        EXPECT_EQ(hit.collider, c.expected) << c.name;
    }
    // Without further arguments the ray sees triggers too, so the near box has to be disabled
    // before the middle one can be hit.
    near->SetEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, middle);
    // Switching off the object takes its collider out of the queries just as disabling the
    // collider does.
    middle->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, far);
}

TEST_F(PhysicsTest, OverlapQueriesSeeTransformedColliders) {
    // A box turned 45 degrees under a parent scaled x2: a 1 m cube becomes a 2 m cube whose corner points along x.
    GameObject* parent = Place("parent", {10, 0, 0}, {}, {2, 2, 2});
    GameObject* turned = Place("turned", {}, {0, 45, 0}, Vector3::one(), parent->transform());
    BoxCollider* box = Box(turned);
    // A lying capsule along z: radius 0.5 x 2, height 2 x 3, so its core runs from z = 8 to 12.
    GameObject* lying = Place("lying", {0, 0, 10}, {}, {2, 1, 3});
    // The round end adds the radius of 1 to the core, so the capsule ends at z = 13 and its side
    // is at x = 1. Queries of radius 0.1 miss the end from 13.15 and the side from 1.2, but reach
    // them from 12.9 and 1.05.
    CapsuleCollider* capsule = Capsule(lying, 0.5f, 2, 2);
    SphereCollider* sphere = Sphere(Place("sphere", {-10, 0, 0}), 1);
    const float corner = std::sqrt(2.0f);  // of the scaled, turned box, from its centre
    struct Case {
        const char* name;
        std::vector<Collider*> found;
        std::vector<Collider*> expected;
    };
    const Quaternion none = Quaternion::identity();
    // The faces of the turned box are 1 from its centre. The point 1.2, 1.2 lies 1.7 out along the
    // face's normal, a gap of 0.7: the long half size of 1 closes it, the thin one of 0.1 does
    // not. The point 1.5, 1.5 lies 2.12 out, so a radius of 1.0 falls short of the gap of 1.12 and
    // 1.2 reaches. The last query's nearest corner is 0.8, 0.8 from the sphere's centre, 1.13 away
    // and outside its radius of 1.
    const Case cases[] = {
        {"box query short of the corner", Physics::OverlapBox({10 + corner + 0.15f, 0, 0}, {0.1f, 0.1f, 0.1f}, none), {}},
        {"box query on the corner", Physics::OverlapBox({10 + corner + 0.05f, 0, 0}, {0.1f, 0.1f, 0.1f}, none), {box}},
        {"turned query pointing at the face", Physics::OverlapBox({10 + 1.2f, 0, 1.2f}, {1, 0.1f, 0.1f},
                                                                  Quaternion::Euler(0, -45, 0)), {box}},
        {"turned query lying along the face", Physics::OverlapBox({10 + 1.2f, 0, 1.2f}, {1, 0.1f, 0.1f},
                                                                  Quaternion::Euler(0, 45, 0)), {}},
        {"sphere query inside the box's bounds only", Physics::OverlapSphere({10 + 1.5f, 0, 1.5f}, 1.0f), {}},
        {"sphere query reaching the face", Physics::OverlapSphere({10 + 1.5f, 0, 1.5f}, 1.2f), {box}},
        {"capsule query past the capsule end", Physics::OverlapCapsule({-1, 0, 13.15f}, {1, 0, 13.15f}, 0.1f), {}},
        {"capsule query over the capsule end", Physics::OverlapCapsule({-1, 0, 12.9f}, {1, 0, 12.9f}, 0.1f), {capsule}},
        {"capsule query beside the capsule", Physics::OverlapCapsule({1.2f, -1, 10}, {1.2f, 1, 10}, 0.1f), {}},
        {"capsule query touching the capsule side", Physics::OverlapCapsule({1.05f, -1, 10}, {1.05f, 1, 10}, 0.1f),
         {capsule}},
        {"box query around the sphere", Physics::OverlapBox({-10, 0, 0}, {0.8f, 0.8f, 0.8f}, none), {sphere}},
        {"box query by the sphere's diagonal", Physics::OverlapBox({-10 + 1.3f, 1.3f, 0}, {0.5f, 0.5f, 0.5f}, none), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.name;
}

TEST_F(PhysicsTest, OverlapsSkipTriggersHonourTheMaskAndKeepRegistrationOrder) {
    // The positions along x differ from the order of creation, so a result sorted by place would
    // fail.
    BoxCollider* a = Box("a", {3, 0, 0});
    BoxCollider* b = Box("b", {1, 0, 0});
    BoxCollider* c = Box("c", {2, 0, 0});
    Box("trigger", {0, 0, 0}, Vector3::one(), true);
    BoxCollider* d = Box("d", {1.5f, 0, 0}, Vector3::one(), false, 5);
    // Centred on x = 1.5 this spans -1.5 to 4.5, which includes the trigger at 0; the overlaps
    // leave it out by default, unlike Raycast.
    Vector3 half{3, 1, 1};
    const Quaternion none = Quaternion::identity();
    EXPECT_EQ(Physics::OverlapBox({1.5f, 0, 0}, half, none), All({a, b, c, d}));
    EXPECT_EQ(Physics::OverlapBox({1.5f, 0, 0}, half, none, ~(1u << 5)), All({a, b, c}));
    EXPECT_EQ(Physics::OverlapSphere({1.5f, 0, 0}, 3, 1u << 5), All({d}));
    EXPECT_EQ(Physics::OverlapCapsule({-1, 0, 0}, {4, 0, 0}, 0.2f, 0), All({}));
    b->SetEnabled(false);
    EXPECT_EQ(Physics::OverlapBox({1.5f, 0, 0}, half, none), All({a, c, d}));
    b->SetEnabled(true);  // registers again, last
    EXPECT_EQ(Physics::OverlapBox({1.5f, 0, 0}, half, none), All({a, c, d, b}));
    // The trigger is registered as well, though the overlaps above did not list it.
    EXPECT_EQ(world.Extension<PhysicsScene>().colliders().size(), 5u);
}

TEST_F(PhysicsTest, QueriesFollowMovesAndEditedShapes) {
    GameObject* parent = Place("parent", {});
    GameObject* child = Place("child", {0, 0, 0}, {}, Vector3::one(), parent->transform());
    BoxCollider* box = Box(child);
    // A sphere this small acts as a test of a single point.
    auto at = [](Vector3 p) { return Physics::OverlapSphere(p, 0.1f); };
    EXPECT_EQ(at({0, 0, 0}), All({box}));
    // Only the parent moves; the child's collider has to follow although its own transform was not
    // touched.
    parent->transform()->SetPosition({5, 0, 0});
    EXPECT_EQ(at({0, 0, 0}), All({}));
    EXPECT_EQ(at({5, 0, 0}), All({box}));
    // Half the new size is 10, so from its centre at x = 5 the box now covers -5 to 15.
    box->size = {20, 1, 1};
    EXPECT_EQ(at({0, 0, 0}), All({box}));
    box->center = {0, 10, 0};
    EXPECT_EQ(at({0, 0, 0}), All({}));
    EXPECT_EQ(at({5, 10, 0}), All({box}));
    // The parent's scale halves both the offset and the height: the centre drops from y = 10 to 5
    // and the box runs from 4.75 to 5.25, so the ray upwards from 0 hits at 4.75.
    parent->transform()->SetLocalScale({1, 0.5f, 1});
    EXPECT_EQ(at({5, 5, 0}), All({box}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({5, 0, 0}, {0, 1, 0}), hit));
    EXPECT_NEAR(hit.distance, 4.75f, 1e-4f);
    world.Destroy(child);
    // The check comes after a Tick, by which the destroyed object's collider has left the scene.
    world.Tick();
    EXPECT_EQ(at({5, 5, 0}), All({}));
    EXPECT_TRUE(world.Extension<PhysicsScene>().colliders().empty());
}

TEST_F(PhysicsTest, AuthoredFieldsLoadByName) {
    GameObject* go = Place("authored", {});
    auto* box = go->AddComponent<BoxCollider>();
    auto* capsule = go->AddComponent<CapsuleCollider>();
    auto* sphere = go->AddComponent<SphereCollider>();
    std::string error;
    ASSERT_TRUE(ContentLoader::ApplyFields(world, *box, Json::parse(R"({"isTrigger": true, "center": [1, 2, 3],
        "size": [4, 5, 6]})"), error)) << error;
    ASSERT_TRUE(ContentLoader::ApplyFields(world, *capsule, Json::parse(R"({"radius": 0.2, "height": 3,
        "direction": 2})"), error)) << error;
    ASSERT_TRUE(ContentLoader::ApplyFields(world, *sphere, Json::parse(R"({"radius": 0.7})"), error)) << error;
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->center, Vector3(1, 2, 3));
    EXPECT_EQ(box->size, Vector3(4, 5, 6));
    EXPECT_FLOAT_EQ(capsule->radius, 0.2f);
    EXPECT_FLOAT_EQ(capsule->height, 3);
    EXPECT_EQ(capsule->direction, 2);
    EXPECT_FLOAT_EQ(sphere->radius, 0.7f);

    // Pairs from the settings work in both orders, and a layer may be paired with itself.
    auto* settings = world.assets().Create<PhysicsSettings>("physics");
    ASSERT_TRUE(ContentLoader::ApplyFields(world, *settings, Json::parse(R"({"ignoredLayerPairs":
        [{"layer1": 8, "layer2": 9}, {"layer1": 4, "layer2": 4}]})"), error)) << error;
    // Set by hand first, so that Apply has an older pair to drop.
    Physics::IgnoreLayerCollision(1, 2);
    settings->Apply();
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 4));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 2));  // the settings replace the whole matrix
}

TEST(PhysicsLayerTest, MatrixIsSymmetricAndResetsWithTheWorld) {
    // The matrix is the world's: without one every pair collides and changes go nowhere.
    Physics::IgnoreLayerCollision(3, 7);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
    EXPECT_EQ(Physics::GetLayerCollisionMask(3), ~0u);
    {
        World world;
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
        Physics::IgnoreLayerCollision(3, 7);
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 3));
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
        // Ignoring a pair clears one bit in the mask of each of its two layers; the other bits
        // stay set.
        EXPECT_EQ(Physics::GetLayerCollisionMask(3), ~(1u << 7));
        EXPECT_EQ(Physics::GetLayerCollisionMask(31) & (1u << 3), 1u << 3);
        // Layer 31 uses the top bit, so the masks have to be unsigned.
        Physics::IgnoreLayerCollision(31, 0);
        EXPECT_EQ(Physics::GetLayerCollisionMask(0), ~(1u << 31));

        std::vector<std::string> errors;
        // The listener writes to a local list and has to be removed before that list goes out of
        // scope.
        int id = Log::AddListener([&](Log::Level level, const std::string& m, const Object*) {
            if (level == Log::Level::Error) errors.push_back(m);
        });
        // Layers run from 0 to 31. A number outside logs an error and changes nothing, and the
        // mask of such a layer is empty.
        Physics::IgnoreLayerCollision(32, 1);
        Physics::IgnoreLayerCollision(-1, 1);
        Log::RemoveListener(id);
        EXPECT_EQ(errors.size(), 2u);
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(32, 1));
        EXPECT_EQ(Physics::GetLayerCollisionMask(40), 0u);

        // With false as the third argument the pair collides again, whichever order it is given
        // in.
        Physics::IgnoreLayerCollision(7, 3, false);
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
        // Left ignored on purpose, so that the next world can show it starts afresh.
        Physics::IgnoreLayerCollision(5, 6);
    }
    World next;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(5, 6));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(31, 0));
}

// ---------------------------------------------------------------- trigger contacts

TEST_F(PhysicsTest, TriggerContactsArriveEveryStep) {
    // The trigger reaches to x = 0.5. The solid box starts at 0.4 and overlaps it, while the one
    // at x = 1 starts exactly at 0.5, and a shared face is no contact.
    BoxCollider* trigger = Box("trigger", {0, 0, 0}, Vector3::one(), true);
    auto* probe = trigger->gameObject()->AddComponent<TriggerProbe>();
    auto* second = trigger->gameObject()->AddComponent<TriggerProbe>();
    auto* disabled = trigger->gameObject()->AddComponent<TriggerProbe>();
    disabled->SetEnabled(false);
    GameObject* childOfTrigger = Place("child", {}, {}, Vector3::one(), trigger->transform());
    auto* childProbe = childOfTrigger->AddComponent<TriggerProbe>();
    BoxCollider* solid = Box("solid", {0.9f, 0, 0});
    auto* solidProbe = solid->gameObject()->AddComponent<TriggerProbe>();
    Box("touching", {1, 0, 0});  // shares a face only

    // One fixed step of 0.02 seconds, so one call for each enabled probe on the trigger.
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched, All({solid}));
    EXPECT_EQ(second->touched, All({solid}));
    EXPECT_TRUE(disabled->touched.empty());
    EXPECT_TRUE(childProbe->touched.empty());  // only the trigger's own object hears
    EXPECT_TRUE(solidProbe->touched.empty());  // a solid collider hears nothing

    world.Tick(0.04f);  // two fixed steps
    EXPECT_EQ(probe->touched.size(), 3u);

    // Out of reach, so the count stays at 3: one from the first Tick and two from the second.
    solid->transform()->SetPosition({3, 0, 0});
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched.size(), 3u);
    // Half of 6 takes the box from x = 3 back to 0, inside the trigger again, without a move.
    solid->size = {6, 1, 1};  // grows back into the trigger
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched.size(), 4u);
}

TEST_F(PhysicsTest, TwoTriggersHearEachOtherInRegistrationOrder) {
    BoxCollider* t1 = Box("t1", {0, 0, 0}, Vector3::one(), true);
    BoxCollider* t2 = Box("t2", {0.5f, 0, 0}, Vector3::one(), true);
    BoxCollider* left = Box("left", {-0.5f, 0, 0});
    // Overlaps both triggers. The left box ends at x = 0, where t2 begins, so only t1 hears it.
    BoxCollider* above = Box("above", {0.2f, 0.5f, 0});
    auto* p1 = t1->gameObject()->AddComponent<TriggerProbe>();
    auto* p2 = t2->gameObject()->AddComponent<TriggerProbe>();
    world.Tick(0.02f);
    // Contacts come in the order in which the other colliders registered, whether they are
    // triggers or solid.
    EXPECT_EQ(p1->touched, All({t2, left, above}));
    EXPECT_EQ(p2->touched, All({t1, above}));
}

TEST_F(PhysicsTest, ShapesOfOneRootNeverTouchThemselves) {
    GameObject* root = Place("cabinet", {});
    GameObject* body = Place("body", {}, {}, Vector3::one(), root->transform());
    Box(body);
    GameObject* sensorObject = Place("sensor", {0.2f, 0, 0}, {}, Vector3::one(), body->transform());
    Box(sensorObject, Vector3::one(), true);
    // Larger than the others and around both of them, yet it gives no contact while it shares
    // their root.
    auto* rootBox = Box(root, {2, 2, 2});
    auto* probe = sensorObject->AddComponent<TriggerProbe>();
    BoxCollider* other = Box("neighbour", {0.9f, 0, 0});
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched, All({other}));

    // Under the same root the neighbour counts as part of the same body, so the next step adds
    // nothing.
    other->transform()->SetParent(root->transform());
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched.size(), 1u);

    sensorObject->transform()->SetParent(nullptr);  // now its own body
    world.Tick(0.02f);
    // One contact from before plus three new ones: the body, the root's box and the neighbour.
    EXPECT_EQ(probe->touched.size(), 4u);
    // Skips the first step's contact so that the rest shows the order of this step alone.
    std::vector<Collider*> last(probe->touched.begin() + 1, probe->touched.end());
    EXPECT_EQ(last, All({body->GetComponent<BoxCollider>(), rootBox, other}));
}

TEST_F(PhysicsTest, IgnoredLayerPairsDoNotTouch) {
    BoxCollider* trigger = Box("trigger", {}, Vector3::one(), true, 8);
    BoxCollider* same = Box("same", {0.5f, 0, 0}, Vector3::one(), false, 8);
    BoxCollider* other = Box("other", {-0.5f, 0, 0}, Vector3::one(), false, 9);
    auto* probe = trigger->gameObject()->AddComponent<TriggerProbe>();
    // Given in the opposite order to the trigger's and the box's layers, since the pair works both
    // ways. Layer 8 against itself is not affected.
    Physics::IgnoreLayerCollision(9, 8);
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched, All({same}));
    Physics::ResetLayerCollisionMatrix();
    probe->touched.clear();
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched, All({same, other}));
    // The matrix governs contacts, not queries.
    Physics::IgnoreLayerCollision(8, 9);
    // The sphere lies in the box on layer 9, whose pair with layer 8 is ignored again, and still
    // finds it.
    EXPECT_EQ(Physics::OverlapSphere({-0.5f, 0, 0}, 0.1f), All({other}));
}

TEST_F(PhysicsTest, ContactHookMaySwitchOffAColliderStillToBeDelivered) {
    BoxCollider* trigger = Box("trigger", {}, Vector3::one(), true);
    BoxCollider* first = Box("first", {0.5f, 0, 0});
    BoxCollider* second = Box("second", {-0.5f, 0, 0});
    auto* probe = trigger->gameObject()->AddComponent<TriggerProbe>();
    // Both boxes overlap the trigger when the step begins. The call for the first one switches the
    // second off, so its contact must be dropped at delivery even if it was already found.
    probe->deactivateOnContact = second->gameObject();
    world.Tick(0.02f);
    EXPECT_EQ(probe->touched, All({first}));
    EXPECT_FALSE(second->registered());
}

TEST_F(PhysicsTest, BroadPhaseLeavesOnlyNearbyShapes) {
    // A room's worth of products on a grid, with one long wall behind them all.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) Box("product", {i * 2.0f, 0, j * 2.0f});
    Box("wall", {20, 0, -2}, {44, 3, 0.2f});
    BoxCollider* sensor = Box("sensor", {10.5f, 0, 10}, {2.5f, 1, 1}, true);
    auto* probe = sensor->gameObject()->AddComponent<TriggerProbe>();
    PhysicsScene& scene = world.Extension<PhysicsScene>();
    // 400 products, the wall and the sensor make 402 shapes, or 80601 pairs if each were tested
    // against each.
    const int pairs = 402 * 401 / 2;

    // The products are 1 wide and stand 2 apart, so the sphere lies in just one of them. The
    // sensor covers the spot too, which allows a second candidate, but as a trigger it is not
    // returned.
    EXPECT_EQ(Physics::OverlapSphere({10, 0, 10}, 0.2f).size(), 1u);
    EXPECT_LE(scene.lastCandidates(), 2);
    RaycastHit hit;
    // Comes in from the far side and meets the last row first: its centre is at z = 38 and its
    // face at 38.5.
    ASSERT_TRUE(Physics::Raycast(Ray({10, 0, 100}, {0, 0, -1}), hit));
    EXPECT_NEAR(hit.distance, 100 - 38.5f, 1e-3f);
    // Along the ray lie 20 products, the wall and the sensor, 22 shapes in all, so the limit
    // leaves little room.
    EXPECT_LE(scene.lastCandidates(), 25);
    world.Tick(0.02f);
    // The sensor spans x from 9.25 to 11.75 and z from 9.5 to 10.5, which takes in the products at
    // x = 10 and x = 12 of one row.
    EXPECT_EQ(probe->touched.size(), 2u);
    EXPECT_LT(scene.lastCandidates(), pairs / 10);
}

}  // namespace
