#include <benchmark/benchmark.h>

#include "core/DraggableSnap.h"
#include "core/DraggableSurfaceObject.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/window/Screen.h"

using namespace StandardConfigurator;

namespace {

// A long wall holding 100 cabinets in four rows, each cabinet with a top
// surface, two door points and a physics body, plus the cabinet being
// dragged; a main camera looks at the wall.
struct SurfaceRoom {
    World world;
    Surface* wall = nullptr;
    DraggableSurfaceObject* dragged = nullptr;
    Vector2 pointerA, pointerB;

    explicit SurfaceRoom(int others) {
        Log::SetEcho(false);
        Screen::Set(1280, 720, 96);
        SurfaceType* wallType = world.assets().Create<SurfaceType>("wall");
        SurfaceType* floorType = world.assets().Create<SurfaceType>("floor");

        GameObject* camObject = world.CreateGameObject("Main Camera");
        camObject->transform()->SetPosition({0, 0, -6});
        auto* camera = camObject->AddComponent<Camera>();
        camera->isMain = true;

        GameObject* wallObject = world.CreateGameObject("wall");
        wallObject->transform()->SetPositionAndRotation({0, 0, 1}, Quaternion::Euler(0, 180, 0));
        wall = wallObject->AddComponent<Surface>();
        wall->size = {30, 3};
        wall->surfaceType = wallType;

        for (int i = 0; i < others; ++i) Cabinet(wallType, floorType, {-14.5f + (i % 25) * 1.2f, -1.4f + (i / 25) * 0.72f});
        dragged = Cabinet(wallType, floorType, {0.3f, -1.4f});
        world.Tick();

        // Two pointer positions over the lower rows, near neighbours on both sides.
        pointerA = Screen(camera, {0.5f, -1.1f});
        pointerB = Screen(camera, {0.9f, -0.4f});
        UIEventSystem::SetLastEventPosition(pointerA);
        dragged->OnPress(true);
        dragged->OnDrag();  // the drag starts: later calls are plain drag frames
    }

    static Vector2 Screen(Camera* camera, Vector2 onWall) {
        Vector3 s = camera->WorldToScreenPoint({-onWall.x, onWall.y, 1});
        return {s.x, s.y};
    }

    DraggableSurfaceObject* Cabinet(SurfaceType* wallType, SurfaceType* floorType, Vector2 at) {
        GameObject* go = world.CreateGameObject("cabinet");
        go->AddComponent<Product>();
        auto* col = go->AddComponent<SurfaceCollider>();
        col->wallSurfaces.push_back(wallType);
        col->wallCollider = {0.35f, 0.7f, 0.7f, 0.7f};
        auto* drag = go->AddComponent<DraggableSurfaceObject>();
        drag->snapSpacing = 0.01f;
        auto* body = go->AddComponent<BoxCollider>();
        body->size = {0.68f, 0.68f, 0.4f};
        body->center = {0, 0.35f, 0.2f};
        GameObject* top = world.CreateGameObject("top", go->transform());
        top->transform()->SetLocalPositionAndRotation({0, 0.7f, 0.2f}, Quaternion::Euler(-90, 0, 0));
        auto* s = top->AddComponent<Surface>();
        s->size = {0.7f, 0.4f};
        s->surfaceType = floorType;
        for (float x : {-0.175f, 0.175f}) {
            GameObject* p = world.CreateGameObject("door point", go->transform());
            p->transform()->SetLocalPosition({x, 0.35f, 0.41f});
            p->AddComponent<SnapPoint>();
        }
        col->SetSurface(wall);
        col->SetPosition(at);
        return drag;
    }
};

// One drag frame of a cabinet along a wall that holds 100 other cabinets:
// pick the surface, place, snap against every neighbour, keep inside.
void BM_SurfaceDragFrame(benchmark::State& state) {
    SurfaceRoom room(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        UIEventSystem::SetLastEventPosition(flip ? room.pointerA : room.pointerB);
        flip = !flip;
        room.dragged->OnDrag();
    }
    state.counters["neighbours"] = static_cast<double>(room.wall->objects.size() - 1);
}

// The drag frame carrying a shelf on each of its two door points, which follow every placement.
void BM_SurfaceDragFrameCarrying(benchmark::State& state) {
    SurfaceRoom room(static_cast<int>(state.range(0)));
    for (SnapPoint* p : room.dragged->product()->snapPoints()) {
        GameObject* shelf = room.world.CreateGameObject("shelf");
        shelf->AddComponent<Product>();
        shelf->AddComponent<DraggableSnap>()->SetPoint(p);
    }
    bool flip = false;
    for (auto _ : state) {
        UIEventSystem::SetLastEventPosition(flip ? room.pointerA : room.pointerB);
        flip = !flip;
        room.dragged->OnDrag();
    }
}

}  // namespace

BENCHMARK(BM_SurfaceDragFrame)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SurfaceDragFrameCarrying)->Arg(100)->Unit(benchmark::kMicrosecond);
