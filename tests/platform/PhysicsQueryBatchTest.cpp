/*
 * Checks when physics queries pick up changes while a QueryBatch is alive. The first query in a
 * batch refreshes the collider shapes and later ones reuse them, so moves stay unseen until the
 * outermost batch ends. Colliders that are added or disabled are noticed at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {

class PhysicsQueryBatchTest : public ::testing::Test {
protected:
    BoxCollider* Box(Vector3 position) {
        GameObject* go = world.CreateGameObject("box");
        go->transform()->SetPosition(position);
        return go->AddComponent<BoxCollider>();
    }
    // The small radius makes this a point probe: it finds a unit box at p, but not one centred 5
    // away.
    std::vector<Collider*> At(Vector3 p) { return Physics::OverlapSphere(p, 0.1f); }

    World world;
};

TEST_F(PhysicsQueryBatchTest, QueriesInABatchShareOneRefresh) {
    BoxCollider* box = Box({0, 0, 0});
    {
        const Physics::QueryBatch batch;
        EXPECT_EQ(At({0, 0, 0}), std::vector<Collider*>{box});
        box->transform()->SetPosition({5, 0, 0});  // breaks the batch's promise: not seen inside it
        EXPECT_EQ(At({0, 0, 0}), std::vector<Collider*>{box});
        {
            const Physics::QueryBatch nested;
            // Opening an inner batch does not refresh: the box is still known at its old place.
            EXPECT_EQ(At({5, 0, 0}), std::vector<Collider*>{});
        }
        EXPECT_EQ(At({5, 0, 0}), std::vector<Collider*>{});  // the outer batch is still open
    }
    EXPECT_EQ(At({0, 0, 0}), std::vector<Collider*>{});  // after the batch every query refreshes again
    EXPECT_EQ(At({5, 0, 0}), std::vector<Collider*>{box});
}

TEST_F(PhysicsQueryBatchTest, RegistrationChangesAreSeenInsideABatch) {
    BoxCollider* a = Box({0, 0, 0});
    // Stays open to the end of the test, so both changes below happen inside it.
    const Physics::QueryBatch batch;
    EXPECT_EQ(At({0, 0, 0}), std::vector<Collider*>{a});
    BoxCollider* b = Box({0, 0, 0});
    EXPECT_EQ(At({0, 0, 0}), (std::vector<Collider*>{a, b}));
    a->SetEnabled(false);
    EXPECT_EQ(At({0, 0, 0}), std::vector<Collider*>{b});
}

}  // namespace
