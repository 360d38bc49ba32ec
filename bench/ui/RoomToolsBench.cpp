// The room tools: laying the dimension lines around a room of 200 products.
#include <benchmark/benchmark.h>

#include "catalogue/Measurer.h"
#include "core/Product.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

using StandardConfigurator::Product;

namespace {

void BM_MeasurerUpdate(benchmark::State& state) {
    Log::SetEcho(false);
    World world(SKARVO_SOURCE_DIR "/content");
    const int count = static_cast<int>(state.range(0));
    auto box = MeshFactory::Box({0.7f, 0.8f, 0.4f});
    for (int i = 0; i < count; ++i) {
        GameObject* go = world.CreateGameObject("Product");
        go->transform()->SetPosition({(i % 20) * 0.7f, 0.4f + (i / 20) * 0.8f, 0});
        go->AddComponent<MeshFilter>()->sharedMesh = box;
        go->AddComponent<MeshRenderer>();
        go->AddComponent<Product>();
    }
    GameObject* mo = world.CreateGameObject("Measurer");
    auto* m = mo->AddComponent<Measurer>();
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
