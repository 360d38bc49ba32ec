#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/math/Quaternion.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

struct ShapeCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vector3 size, center;
};

// Every triangle must face the way its vertex normals point (the renderer
// culls back faces), normals must be unit length, and the bounds must be
// the authored size around the authored centre.
TEST(MeshFactoryTest, ShapesFaceOutwardAndFillTheirSize) {
    const Vector3 c{0.5f, 1, -2};
    const ShapeCase cases[] = {
        {"box", [&] { return MeshFactory::Box({0.7f, 0.8f, 0.35f}, c); }, {0.7f, 0.8f, 0.35f}, c},
        {"bevelled box", [&] { return MeshFactory::Box({0.7f, 0.02f, 0.35f}, c, 0.004f); }, {0.7f, 0.02f, 0.35f}, c},
        {"cylinder", [&] { return MeshFactory::Cylinder({0.03f, 0.18f, 0.03f}, c, 12); }, {0.03f, 0.18f, 0.03f}, c},
        {"plane", [&] { return MeshFactory::Plane({4, 0, 3}, c, 4); }, {4, 0, 3}, c},
        {"quad", [&] { return MeshFactory::Quad({2, 1, 0}, c); }, {2, 1, 0}, c},
        {"sphere", [&] { return MeshFactory::Sphere({0.5f, 0.5f, 0.5f}, c, 16); }, {0.5f, 0.5f, 0.5f}, c},
    };
    for (const ShapeCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        std::shared_ptr<Mesh> m = sc.make();
        ASSERT_FALSE(m->triangles.empty());
        ASSERT_EQ(m->triangles.size() % 3, 0u);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_EQ(m->uv.size(), m->vertices.size());
        int wrong = 0;
        for (size_t t = 0; t < m->triangles.size(); t += 3) {
            uint32_t a = m->triangles[t], b = m->triangles[t + 1], d = m->triangles[t + 2];
            ASSERT_LT(std::max({a, b, d}), m->vertices.size());
            Vector3 facing = Vector3::Cross(m->vertices[b] - m->vertices[a], m->vertices[d] - m->vertices[a]);
            if (Vector3::Dot(facing, m->normals[a] + m->normals[b] + m->normals[d]) <= 0) ++wrong;
            // Outward: the normal points away from the centre (all these shapes are convex).
            Vector3 mid = (m->vertices[a] + m->vertices[b] + m->vertices[d]) / 3.0f;
            if (sc.size.y > 0 && sc.size.z > 0 && Vector3::Dot(facing, mid - sc.center) < 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        for (const Vector3& n : m->normals) ASSERT_NEAR(n.magnitude(), 1.0f, 1e-4f);
        Vector3 size = m->bounds().size();
        EXPECT_NEAR(size.x, sc.size.x, 1e-4f);
        EXPECT_NEAR(size.y, sc.size.y, 1e-4f);
        EXPECT_NEAR(size.z, sc.size.z, 1e-4f);
        EXPECT_NEAR((m->bounds().center - sc.center).magnitude(), 0.0f, 1e-4f);
    }
}

TEST(MeshFactoryTest, BoxGrainRunsAlongTheLongestSideInMetres) {
    // A 2 m board: u spans its length in metres on the faces along it.
    std::shared_ptr<Mesh> m = MeshFactory::Box({2, 0.02f, 0.4f});
    float uMin = 1e9f, uMax = -1e9f;
    for (size_t i = 0; i < m->vertices.size(); ++i)
        if (m->normals[i].y > 0.99f) {
            uMin = std::min(uMin, m->uv[i].x);
            uMax = std::max(uMax, m->uv[i].x);
        }
    EXPECT_NEAR(uMax - uMin, 2.0f, 1e-4f);
}

class MeshComponentTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(MeshComponentTest, ProceduralMeshesAreSharedAndRebuiltOnChange) {
    auto* a = world.CreateGameObject("A")->AddComponent<ProceduralMesh>();
    auto* b = world.CreateGameObject("B")->AddComponent<ProceduralMesh>();
    a->size = b->size = {0.6f, 0.02f, 0.3f};
    const Mesh* ma = a->mesh();
    EXPECT_EQ(ma, b->mesh());  // one upload for identical boards
    b->size.x = 0.9f;
    const Mesh* mb = b->mesh();
    EXPECT_NE(ma, mb);
    EXPECT_NEAR(mb->bounds().size().x, 0.9f, 1e-5f);

    int warnings = 0;
    int id = Log::AddListener([&](Log::Level level, const std::string&, const Object*) {
        warnings += level == Log::Level::Warning;
    });
    a->shape = "Torus";
    ASSERT_NE(a->mesh(), nullptr);  // falls back to a box
    EXPECT_EQ(warnings, 1);
    a->mesh();
    EXPECT_EQ(warnings, 1);  // once per change, not per frame
    a->shape = "cylinder";   // names are case-insensitive
    a->mesh();
    EXPECT_EQ(warnings, 1);
    Log::RemoveListener(id);
}

TEST_F(MeshComponentTest, RendererBoundsFollowTheTransform) {
    GameObject* go = world.CreateGameObject("Board");
    auto* mesh = go->AddComponent<ProceduralMesh>();
    mesh->size = {2, 0.1f, 0.5f};
    auto* r = go->AddComponent<MeshRenderer>();
    go->transform()->SetPosition({1, 2, 3});
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    go->transform()->SetLocalScale({1, 2, 1});
    Bounds b = r->bounds();
    EXPECT_NEAR((b.center - Vector3(1, 2, 3)).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(b.size().x, 0.5f, 1e-4f);  // turned a quarter: length now along z
    EXPECT_NEAR(b.size().y, 0.2f, 1e-4f);
    EXPECT_NEAR(b.size().z, 2.0f, 1e-4f);
    go->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR(r->bounds().center.magnitude(), 0, 1e-4f);
    mesh->center = {0, 1, 0};  // a changed mesh moves the bounds too
    EXPECT_NEAR(r->bounds().center.y, 2, 1e-4f);

    // Without a mesh: an empty box at the object.
    auto* bare = world.CreateGameObject("Bare")->AddComponent<MeshRenderer>();
    bare->transform()->SetPosition({4, 0, 0});
    EXPECT_EQ(bare->bounds().center, Vector3(4, 0, 0));
    EXPECT_EQ(bare->bounds().size(), Vector3());
}

}  // namespace
