/*
 * Times saving a furnished wall to JSON text and creating it again from that text. SnapshotRoom
 * places the requested number of products, and both benchmarks go through SerializedScene, which
 * works on the live scene rather than on the room object. The unpack run packs the room once,
 * empties it, and then empties it again after each pass so that every pass starts from a bare
 * wall.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/DraggableSnap.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "data/scene/SerializedScene.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {

// A long wall of 70 cm wall modules, each with two shelves, a flap door and
// its mounting kit: `count` products in all.
class SnapshotRoom {
public:
    explicit SnapshotRoom(int count) : world(SKARVO_SOURCE_DIR "/content") {
        Log::SetEcho(false);
        GameObject* go = world.CreateGameObject("Wall");
        wall = go->AddComponent<Surface>();
        wall->size = {60, 30};
        wall->surfaceType = world.assets().LoadAs<SurfaceType>("surfaces/wall.json");
        world.Tick();
        // slot counts modules and placed counts all products. A full slot uses five products, so
        // 100 products fill 20 slots.
        for (int placed = 0, slot = 0; placed < count; ++slot) {
            SkarvoProduct* module = Clone("WALL_MODULE_70");
            module->surfaceCollider()->SetSurface(wall);
            // There are 70 slots to a row: slot 71 goes to x = -29 + 0.8 = -28.2 and y = -14 + 0.5
            // = -13.5.
            module->surfaceCollider()->SetPosition({-29.0f + 0.8f * (slot % 70), -14.0f + 0.5f * (slot / 70)});
            ++placed;
            for (auto [id, key] :
                 {std::pair{1, "SHELF_70"}, {3, "SHELF_70"}, {10, "FLAP_DOOR_70"}, {60, "WALL_MOUNTING_KIT"}}) {
                // Stops in the middle of a module once the count is reached, so the total is exact
                // even when it is not a multiple of five.
                if (placed >= count) break;
                SkarvoProduct* p = Clone(key);
                for (SnapPoint* sp : module->snapPoints())
                    if (auto* s = dynamic_cast<SkarvoSnapPoint*>(sp); s && s->id == id)
                        dynamic_cast<DraggableSnap*>(p->draggable())->SetPoint(s);
                ++placed;
            }
        }
        world.Tick();
    }
    // The key must name a catalogue product. sourcePrefab links the clone back to its template.
    SkarvoProduct* Clone(const std::string& key) {
        SkarvoProduct* t = CatalogueServices::FindProduct(key);
        auto* p = world.Instantiate(t->gameObject())->GetComponent<SkarvoProduct>();
        p->sourcePrefab = t;
        return p;
    }
    void Empty() {
        // Walks a copy, because removing products can change Product::all during the loop.
        for (Product* p : std::vector<Product*>(Product::all)) {
            p->gameObject()->SetActive(false);
            world.Destroy(p->gameObject());
        }
        // A frame runs after the destroy calls, before the caller goes on to use the emptied room.
        world.Tick();
    }

    World world;
    Surface* wall = nullptr;
};

void BM_PackRoom(benchmark::State& state) {
    SnapshotRoom room(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // Both collecting the scene and writing the JSON text are timed.
        std::string text = SerializedScene::PackFromScene().ToJson();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["products"] = static_cast<double>(Product::all.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PackRoom)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Reading the text and creating the room: clone, place, materials.
void BM_UnpackRoom(benchmark::State& state) {
    SnapshotRoom room(static_cast<int>(state.range(0)));
    const std::string text = SerializedScene::PackFromScene().ToJson();
    // The text must be packed before this. The wall survives, since it carries a Surface and no
    // Product, and is there for the next unpack.
    room.Empty();
    for (auto _ : state) {
        SerializedScene scene;
        std::string error;
        SerializedScene::FromJson(text, scene, error);
        scene.UnpackToScene();
        // The count check and the clearing of the room are kept out of the time.
        state.PauseTiming();
        // A pass that creates fewer or more products than the text holds marks the run as failed,
        // so a short room cannot pass as a fast one.
        if (Product::all.size() != scene.products.size()) state.SkipWithError("not every product was created");
        room.Empty();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnpackRoom)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
