#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/window/Screen.h"

using namespace StandardConfigurator;

namespace {

BoxCollider* AddBox(GameObject* go, Vector3 size, Vector3 center = {}) {
    auto* b = go->AddComponent<BoxCollider>();
    b->size = size;
    b->center = center;
    return b;
}

// A wall of cabinets, 20 wide and 10 high, each with ten snap points (two
// columns of five) that all take the dragged module, seen by a main camera.
// Lamps stand on the points nearest the pointer, so the search has to refuse
// `blocked` candidates by the collision test before one passes. A furnished
// room also has four capsule legs under every cabinet and a module hanging on
// two of its points (about 1,400 colliders instead of 200).
struct SnapRoom {
    World world;
    Camera* camera = nullptr;
    DraggableSnap* module = nullptr;
    Vector2 pointer;
    int tested = 0;  // collision tests the search runs before the chosen point

    SnapRoom(int blocked, bool furnished) {
        Log::SetEcho(false);
        Screen::Set(1280, 720, 96);
        GameObject* camObject = world.CreateGameObject("Main Camera");
        camObject->transform()->SetPosition({7, 3.5f, -8});
        camera = camObject->AddComponent<Camera>();
        camera->isMain = true;

        GameObject* templ = world.CreateGameObject("Module template");
        Product* templProduct = templ->AddComponent<Product>();
        templ->AddComponent<DraggableSnap>();
        templ->SetActive(false);

        for (int c = 0; c < 200; ++c) {
            GameObject* cabinet = world.CreateGameObject("cabinet");
            cabinet->transform()->SetPosition({(c % 20) * 0.7f, (c / 20) * 0.7f, 0});
            cabinet->AddComponent<Product>();
            AddBox(cabinet, {0.68f, 0.68f, 0.4f}, {0, 0.35f, 0.2f});
            for (int i = 0; i < 10; ++i) {
                GameObject* go = world.CreateGameObject("point", cabinet->transform());
                go->transform()->SetLocalPosition({i % 2 ? 0.175f : -0.175f, 0.1f + 0.125f * (i / 2), -0.02f});
                auto* p = go->AddComponent<SnapPoint>();
                p->allowedProducts.SetValue({templProduct});
                if (furnished && i >= 8) {
                    GameObject* hung = world.CreateGameObject("hung module");
                    hung->AddComponent<Product>()->sourcePrefab = templProduct;
                    AddBox(hung, {0.3f, 0.1f, 0.02f});
                    hung->AddComponent<DraggableSnap>()->SetPoint(p);
                }
            }
            for (int leg = 0; furnished && leg < 4; ++leg) {
                GameObject* l = world.CreateGameObject("leg", cabinet->transform());
                l->transform()->SetLocalPosition({leg % 2 ? 0.3f : -0.3f, -0.05f, leg < 2 ? 0.05f : 0.35f});
                auto* capsule = l->AddComponent<CapsuleCollider>();
                capsule->radius = 0.02f;
                capsule->height = 0.1f;
            }
        }

        GameObject* m = world.CreateGameObject("module");
        Product* mp = m->AddComponent<Product>();
        mp->sourcePrefab = templProduct;
        module = m->AddComponent<DraggableSnap>();
        AddBox(m, {0.3f, 0.1f, 0.02f});
        m->transform()->SetPosition({-5, -5, -5});

        pointer = {640, 360};
        Block(blocked);
        Input::SetMousePosition(pointer);
        UIEventSystem::SetLastEventPosition(pointer);
        world.Tick();
        module->OnDrag();  // the drag starts: later calls are plain drag frames
        tested = RankOf(module->GetNearestPoint(camera, pointer, dummy)) + 1;
    }

    std::vector<SnapPoint*> ByScreenDistance() {
        std::vector<SnapPoint*> points = SnapPoint::all;
        auto d = [&](SnapPoint* p) {
            Vector3 s = camera->WorldToScreenPoint(p->transform()->position());
            return Vector2::Distance({s.x, s.y}, pointer);
        };
        std::stable_sort(points.begin(), points.end(), [&](SnapPoint* a, SnapPoint* b) { return d(a) < d(b); });
        return points;
    }
    void Block(int count) {
        std::vector<SnapPoint*> sorted = ByScreenDistance();
        for (int i = 0; i < count && i < static_cast<int>(sorted.size()); ++i) {
            GameObject* lamp = world.CreateGameObject("lamp");
            lamp->transform()->SetPosition(sorted[i]->transform()->position());
            lamp->AddComponent<Product>();
            AddBox(lamp, {0.05f, 0.05f, 0.05f});
        }
    }
    int RankOf(SnapPoint* p) {
        std::vector<SnapPoint*> sorted = ByScreenDistance();
        return static_cast<int>(std::find(sorted.begin(), sorted.end(), p) - sorted.begin());
    }
    float dummy = 0;
};

// One drag frame of the snap module: filter, project and sort 2,000 points,
// then collision-test the nearest candidates until one passes.
void BM_SnapSearch(benchmark::State& state) {
    SnapRoom room(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) room.module->OnDrag();
    state.counters["points"] = static_cast<double>(SnapPoint::all.size());
    state.counters["collision_tests"] = room.tested;
}

// The same drag frame inside a whole world frame: every snap point's
// per-frame update and the physics step come on top.
void BM_SnapSearchTick(benchmark::State& state) {
    SnapRoom room(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        room.world.Tick();
        room.module->OnDrag();
    }
    state.counters["collision_tests"] = room.tested;
}

}  // namespace

// Args: blocked candidates, furnished room.
BENCHMARK(BM_SnapSearch)->Args({25, 0})->Args({60, 0})->Args({25, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapSearchTick)->Args({25, 1})->Unit(benchmark::kMicrosecond);
