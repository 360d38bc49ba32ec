/*
 * Times three physics workloads over the same layout of colliders, at 100 and 500 cabinets. Each
 * benchmark builds its own World before the timed loop and uses the returned cabinets as the thing
 * to move or the points to aim at. The trigger benchmark changes the scene before every step,
 * while the two queries leave it as built and go through the cabinets in turn.
 */
#include <benchmark/benchmark.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {

// A room of cabinets standing side by side in rows: each has a solid body, a
// trigger slightly inside it and four capsule legs, plus a floor and walls.
std::vector<GameObject*> BuildRoom(World& world, int products) {
    auto box = [](GameObject* go, Vector3 size, bool trigger) {
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
    };
    GameObject* floor = world.CreateGameObject("floor");
    // Half the thickness of 0.1 below zero, so the floor's top lies at y = 0.
    floor->transform()->SetPosition({10, -0.05f, 10});
    box(floor, {22, 0.1f, 22}, false);
    for (int w = 0; w < 4; ++w) {
        GameObject* wall = world.CreateGameObject("wall");
        // Walls 0 and 1 stand at x = -1 and 21, walls 2 and 3 at z = -1 and 21.
        wall->transform()->SetPosition({w < 2 ? (w == 0 ? -1.0f : 21.0f) : 10.0f, 1.5f, w >= 2 ? (w == 2 ? -1.0f : 21.0f) : 10.0f});
        box(wall, w < 2 ? Vector3{0.2f, 3, 22} : Vector3{22, 3, 0.2f}, false);
    }
    std::vector<GameObject*> cabinets;
    for (int i = 0; i < products; ++i) {
        GameObject* cabinet = world.CreateGameObject("cabinet");
        // Rows hold 32 cabinets: number 33 stands at x = 0.6, z = 0.8. The 0.6 step equals the
        // body width, so neighbours touch, while rows 0.8 apart leave 0.3 between bodies 0.5 deep.
        cabinet->transform()->SetPosition({(i % 32) * 0.6f, 0.5f, (i / 32) * 0.8f});
        box(cabinet, {0.6f, 0.8f, 0.5f}, false);
        GameObject* sensor = world.CreateGameObject("sensor", cabinet->transform());
        box(sensor, {0.58f, 0.78f, 0.48f}, true);
        for (int leg = 0; leg < 4; ++leg) {
            GameObject* l = world.CreateGameObject("leg", cabinet->transform());
            // The leg's centre is at 0.5 - 0.45 = 0.05, half its height, so it reaches from the
            // floor to the body's underside at 0.1.
            l->transform()->SetLocalPosition({leg % 2 ? 0.25f : -0.25f, -0.45f, leg < 2 ? 0.2f : -0.2f});
            auto* c = l->AddComponent<CapsuleCollider>();
            c->radius = 0.02f;
            c->height = 0.1f;
        }
        cabinets.push_back(cabinet);
    }
    return cabinets;
}

// One fixed step while one cabinet is being dragged through the room.
void BM_TriggerStep(benchmark::State& state) {
    World world;
    auto cabinets = BuildRoom(world, static_cast<int>(state.range(0)));
    Transform* dragged = cabinets[cabinets.size() / 2]->transform();
    PhysicsScene& scene = world.Extension<PhysicsScene>();
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        // With 500 cabinets this path runs through the row at z = 3.2. With 100 the last row is at
        // 2.4 and its bodies end at 2.65, short of the dragged one's edge at 3.05.
        dragged->SetPosition({std::fmod(t, 19.0f), 0.5f, 3.3f});
        scene.Step();
    }
    state.counters["colliders"] = static_cast<double>(scene.colliders().size());
    state.counters["pairs"] = scene.lastCandidates();
}
BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(500);

// The snap search's collision test: an oriented box at a candidate point.
void BM_OverlapBox(benchmark::State& state) {
    World world;
    auto cabinets = BuildRoom(world, static_cast<int>(state.range(0)));
    size_t i = 0;
    Quaternion turn = Quaternion::Euler(0, 30, 0);
    for (auto _ : state) {
        Vector3 p = cabinets[i++ % cabinets.size()]->transform()->position();
        // Half a cabinet width along x puts the box on the face shared with the next cabinet in
        // the row.
        benchmark::DoNotOptimize(Physics::OverlapBox(p + Vector3{0.3f, 0, 0}, {0.2f, 0.3f, 0.2f}, turn));
    }
}
BENCHMARK(BM_OverlapBox)->Arg(100)->Arg(500);

// The click router's press ray, from above the room.
void BM_Raycast(benchmark::State& state) {
    World world;
    auto cabinets = BuildRoom(world, static_cast<int>(state.range(0)));
    size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        Vector3 p = cabinets[i++ % cabinets.size()]->transform()->position();
        // The direction has length 1 (0.64 + 0.36). The ray clears the cabinet it starts from and
        // meets the one a row behind, or the floor where there is none; from the first row it
        // meets the wall at z = -1 before that, at a height of about 2.97.
        benchmark::DoNotOptimize(Physics::Raycast(Ray(p + Vector3{0.1f, 5, -3}, {0, -0.8f, 0.6f}), hit));
    }
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(500);

}  // namespace
