// The room tools: copying a furnished tall module beside itself, and laying
// the dimension lines around a room of 200 products.
#include <benchmark/benchmark.h>

#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/Measurer.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoProduct.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "ui/Duplicator.h"

using StandardConfigurator::Product;
using StandardConfigurator::SnapPoint;
using StandardConfigurator::Surface;

namespace {

// Returns null for a key the catalogue does not have. The copy remembers its template in
// `sourcePrefab`, which is what `AccessoryGroup::IsApplied` goes by to tell where a placed product
// came from.
SkarvoProduct* Spawn(World& world, const char* key) {
    SkarvoProduct* t = CatalogueServices::FindProduct(key);
    if (!t) return nullptr;
    auto* p = world.Instantiate(t->gameObject())->GetComponent<SkarvoProduct>();
    p->sourcePrefab = t;
    return p;
}

// Fills free points of `carrier` and of what lands on it with the first accessory that fits, up to `parts`.
int Furnish(World& world, SkarvoProduct* carrier, int parts) {
    const char* keys[] = {"SHELF_70", "DOOR_35_TALL", "LEG", "LED_LIGHT_70", "CABLE_GROMMET", "SHELF_35"};
    // Works as a queue: each placed part is appended and has its own points tried later, after
    // those of the carriers before it. It is walked by index because push_back may move the
    // storage during the loop.
    std::vector<SkarvoProduct*> carriers{carrier};
    int placed = 0;
    for (size_t c = 0; c < carriers.size() && placed < parts; ++c)
        for (SnapPoint* point : carriers[c]->snapPoints()) {
            if (placed >= parts) break;
            for (const char* key : keys) {
                // A copy is made for each attempt, as only a real instance can be offered to a
                // point. The order of `keys` decides which accessory wins, and a copy that does
                // not fit is destroyed before the next is tried.
                SkarvoProduct* p = Spawn(world, key);
                auto* snap = p ? dynamic_cast<SkarvoDraggableSnap*>(p->draggable()) : nullptr;
                if (snap && snap->SetPoint(point)) {
                    ++placed;
                    carriers.push_back(p);
                    break;
                }
                if (p) world.Destroy(p->gameObject());
            }
        }
    world.Tick();
    return placed;
}

void BM_Duplicate(benchmark::State& state) {
    // The catalogue is static and would carry over from one benchmark to the next, so it is reset
    // before the world is made and again at the end.
    CatalogueServices::Reset();
    World world(SKARVO_SOURCE_DIR "/content");
    // A long wall: the module stands against it on the floor line.
    GameObject* wallObject = world.CreateGameObject("wall");
    wallObject->transform()->SetPositionAndRotation({0, 1.5f, 0}, Quaternion::Euler(0, 180, 0));
    auto* wall = wallObject->AddComponent<Surface>();
    wall->size = {400, 3};
    wall->surfaceType = world.assets().LoadAs<StandardConfigurator::SurfaceType>("surfaces/wall.json");
    SkarvoProduct* module = Spawn(world, "FLOOR_MODULE_70_TALL");
    if (!module) {
        state.SkipWithError("no tall module");
        return;
    }
    module->surfaceCollider()->SetSurface(wall);
    // The wall is 3 high with its centre at height 1.5, so -1.5 in wall coordinates is the floor
    // line at height 0.
    module->surfaceCollider()->SetPosition({150, -1.5f});
    world.Tick();
    const int parts = Furnish(world, module, 30);
    auto* duplicator = world.CreateGameObject("Duplicator")->AddComponent<Duplicator>();
    world.Tick();
    SkarvoProduct* from = module;
    for (auto _ : state) {
        SkarvoProduct* copy = duplicator->Spawn(from, Duplicator::Side::Right);
        // The message records where the row stopped and how the last module stood. SkipWithError
        // does not leave the loop by itself, hence the break.
        if (!copy) {
            const Rect r = from->surfaceCollider()->rect();
            std::string why = "no room for another copy at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                              std::to_string(r.width) + "x" + std::to_string(r.height) +
                              (from->IsRoot() ? " root" : " carried") + (from->IsDraggable() ? " drag" : "") +
                              (from->surfaceCollider()->surface() ? " on" : " off");
            state.SkipWithError(why.c_str());
            break;
        }
        // The next copy is made from this one, so the row grows along the wall and each iteration
        // finds free space beside its source.
        from = copy;
    }
    state.counters["parts"] = parts;
    CatalogueServices::Reset();
}
// The count is fixed because every iteration uses up more of the wall; left to the library, it
// could run past the end.
BENCHMARK(BM_Duplicate)->Unit(benchmark::kMillisecond)->Iterations(200);

// Times `UpdatePositions` alone, over a wall of touching boxes whose number is the benchmark's
// argument.
void BM_MeasurerUpdate(benchmark::State& state) {
    Log::SetEcho(false);
    World world(SKARVO_SOURCE_DIR "/content");
    const int count = static_cast<int>(state.range(0));
    auto box = MeshFactory::Box({0.7f, 0.8f, 0.4f});
    for (int i = 0; i < count; ++i) {
        GameObject* go = world.CreateGameObject("Product");
        // Twenty to a row, spaced by the size of the box: product 25 is column 5 of row 1, at x
        // 3.5 and y 1.2. With 200 products that makes 10 rows, and the 0.4 stands the lowest on
        // height 0.
        go->transform()->SetPosition({(i % 20) * 0.7f, 0.4f + (i / 20) * 0.8f, 0});
        go->AddComponent<MeshFilter>()->sharedMesh = box;
        go->AddComponent<MeshRenderer>();
        go->AddComponent<Product>();
    }
    // A view onto the room, so the lines are laid out on the screen as well.
    GameObject* eye = world.CreateGameObject("Camera");
    eye->transform()->SetPositionAndRotation({7, 8, 12}, Quaternion::Euler(20, 180, 0));
    eye->AddComponent<Camera>();
    GameObject* mo = world.CreateGameObject("Measurer");
    auto* m = mo->AddComponent<Measurer>();
    // The measurer's four lines are wired by hand here, each with a container of its own that
    // holds two end sprites and a label.
    for (Measurer::Line* l : {&m->left, &m->right, &m->top, &m->bottom}) {
        GameObject* c = world.CreateGameObject("Line", mo->transform());
        l->container = c;
        l->a = world.CreateGameObject("A", c->transform())->AddComponent<UISprite>();
        l->b = world.CreateGameObject("B", c->transform())->AddComponent<UISprite>();
        l->label = world.CreateGameObject("Label", c->transform())->AddComponent<UILabel>();
    }
    world.Tick();
    m->Show();
    for (auto _ : state) {
        m->UpdatePositions();
        benchmark::DoNotOptimize(m->box());
    }
}
BENCHMARK(BM_MeasurerUpdate)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
