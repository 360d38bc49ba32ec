// Arbitrary bytes as a scene snapshot from the network, read and unpacked
// into a room of the demo catalogue; whatever is built packs again into a
// snapshot that reads back with carriers first.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Product.h"
#include "core/Surface.h"
#include "core/SurfaceType.h"
#include "data/scene/SerializedScene.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

// Traps instead of using assert, so a broken property still stops the process in a build with
// NDEBUG defined.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// A wall and a floor, as the showroom has them.
World& Room() {
    // Built on the first call and reused for every input. The world is never deleted, so no
    // teardown runs at exit.
    static World* world = [] {
        Log::SetEcho(false);
        auto* w = new World(SKARVO_SOURCE_DIR "/content");
        auto surface = [w](const char* type, Vector2 size, Vector3 position, Vector3 euler) {
            GameObject* go = w->CreateGameObject(type);
            go->transform()->SetPositionAndRotation(position, Quaternion::Euler(euler));
            auto* s = go->AddComponent<StandardConfigurator::Surface>();
            s->size = size;
            s->surfaceType = w->assets().LoadAs<StandardConfigurator::SurfaceType>(type);
        };
        surface("surfaces/floor.json", {7, 5.6f}, {0, 0, -0.2f}, {-90, 0, 0});
        surface("surfaces/wall.json", {7, 2.8f}, {0, 1.4f, -3}, {0, 0, 0});
        w->Tick();
        return w;
    }();
    return *world;
}

// The room is shared by all inputs, so the products of one must be gone before the next is read.
void Empty(World& world) {
    // Loops over a copy, so the loop holds even if deactivating or destroying a product changes
    // Product::all.
    for (StandardConfigurator::Product* p :
         std::vector<StandardConfigurator::Product*>(StandardConfigurator::Product::all)) {
        p->gameObject()->SetActive(false);
        world.Destroy(p->gameObject());
    }
    world.Tick();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = Room();
    SerializedScene scene;
    std::string error;
    // Passing the size keeps embedded zero bytes and needs no terminator after the data.
    if (SerializedScene::FromJson(std::string(reinterpret_cast<const char*>(data), size), scene, error)) {
        scene.UnpackToScene();
        world.Tick();
        SerializedScene packed = SerializedScene::PackFromScene();
        // A carrier must come before what it carries: product 2 may name -1, 0 or 1, while product
        // 0 can only have a negative index.
        for (size_t i = 0; i < packed.products.size(); ++i)
            Check(packed.products[i].suppProductIndex < static_cast<int32_t>(i));
        SerializedScene again;
        Check(SerializedScene::FromJson(packed.ToJson(), again, error));
        // Only the number of products is compared, not their contents.
        Check(again.products.size() == packed.products.size());
    } else {
        // Refused input must come with a reason.
        Check(!error.empty());
    }
    Empty(world);
    return 0;
}
