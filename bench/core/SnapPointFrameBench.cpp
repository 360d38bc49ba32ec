#include <benchmark/benchmark.h>

#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/SnapPointProxy.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {

// A room of cabinets with ten snap points each: a tenth of all points are
// duplicate-suppressing, in pairs at shared edges, some claim compartment proxies,
// and a few are occupied.
void BuildRoom(World& world, int pointCount) {
    const int perCabinet = 10;
    for (int c = 0; c < pointCount / perCabinet; ++c) {
        GameObject* cabinet = world.CreateGameObject("cabinet");
        cabinet->AddComponent<Product>();
        cabinet->transform()->SetPosition({(c % 20) * 0.7f, (c / 20) * 0.8f, 0});
        GameObject* compartment = world.CreateGameObject("compartment", cabinet->transform());
        auto* proxy = compartment->AddComponent<SnapPointProxy>();
        for (int i = 0; i < perCabinet; ++i) {
            GameObject* go = world.CreateGameObject("point", cabinet->transform());
            auto* p = go->AddComponent<SnapPoint>();
            if (i < 2) {
                // Edge points: an even cabinet's left edge meets its odd neighbour's right edge.
                go->transform()->SetLocalPosition({i == 0 ? 0.0f : 0.7f, 0.4f, 0});
                p->disableDoubles = (i == 0) == (c % 2 == 0);
            } else {
                go->transform()->SetLocalPosition({0.35f, 0.08f * i, 0.1f});
            }
            if (i >= 2 && i < 5) p->proxies.push_back(proxy);
        }
        if (c % 10 == 0) {  // a shelf on one point of every tenth cabinet
            GameObject* shelf = world.CreateGameObject("shelf");
            shelf->AddComponent<Product>();
            auto* snap = shelf->AddComponent<DraggableSnap>();
            snap->SetPoint(cabinet->GetComponentsInChildren<SnapPoint>()[3]);
        }
    }
}

void BM_SnapPointFrame(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    BuildRoom(world, static_cast<int>(state.range(0)));
    world.Tick();
    for (auto _ : state) world.Tick();
    state.counters["points"] = static_cast<double>(SnapPoint::all.size());
}

}  // namespace

BENCHMARK(BM_SnapPointFrame)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
