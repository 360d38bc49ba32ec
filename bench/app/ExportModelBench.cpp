// The furnished showroom written as a glTF binary in memory (meshes baked
// per product, materials shared, pictures embedded). The argument is the
// number of products the demo arrangement is repeated up to (0: as authored).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/DemoArrangement.h"
#include "app/RoomModel.h"
#include "platform/input/Screen.h"
#include "platform/render/Graphics.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

void BM_ExportModel(benchmark::State& state) {
    Log::SetEcho(false);
    Graphics::SetBackend(nullptr);
    Screen::Set(1280, 720, 96);
    World world(std::string(SKARVO_SOURCE_DIR) + "/content");
    std::string error;
    if (!world.LoadScene("room/room.json", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (DemoArrangement* arrangement = world.FindObjectOfType<DemoArrangement>())
        arrangement->productTarget = static_cast<int32_t>(state.range(0));
    for (int i = 0; i < 3; ++i)
        world.Tick(1.0f / 60);
    std::vector<uint8_t> glb;
    for (auto _ : state) {
        if (!RoomModel::Build(world, RoomModel::Options{}, glb, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(glb.data());
    }
    state.counters["products"] = static_cast<double>(DemoArrangement::ActiveProductCount());
    state.counters["bytes"] = static_cast<double>(glb.size());
}
BENCHMARK(BM_ExportModel)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
