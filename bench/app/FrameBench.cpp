// Engine CPU time of one frame of the furnished showroom with the null
// backend: input snapshot, component hooks, then culling and draw-list
// building for every camera. The argument is the number of products the demo
// arrangement is repeated up to (0: the arrangement as authored). The
// resident memory after the run is reported as counters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app/DemoArrangement.h"
#include "core/Product.h"
#include "platform/input/Input.h"
#include "platform/render/Graphics.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"

namespace {

// A "VmRSS:" style line of /proc/self/status in megabytes; 0 where there is none.
double StatusMegabytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

void BM_Frame(benchmark::State& state) {
    Log::SetEcho(false);
    Graphics::SetBackend(nullptr);
    Screen::Set(1280, 720, 96);
    World world(std::string(SKARVO_SOURCE_DIR) + "/content");
    std::string error;
    if (!world.LoadScene("room/room.json", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    DemoArrangement* arrangement = world.FindObjectOfType<DemoArrangement>();
    if (!arrangement) {
        state.SkipWithError("the room has no demo arrangement");
        return;
    }
    arrangement->productTarget = static_cast<int32_t>(state.range(0));
    // Starts: the arrangement, then the start products and materials of what it placed.
    for (int i = 0; i < 3; ++i)
        world.Tick(1.0f / 60);
    int frame = 0;
    for (auto _ : state) {
        float t = frame++ * 0.05f;
        Input::SetMousePosition({640 + 300 * std::sin(t), 360 + 200 * std::cos(t)});
        Input::SetMouseButton(0, frame % 30 < 15);
        world.Tick(1.0f / 60);
        Graphics::RenderFrame();
    }
    const RenderStats& s = Graphics::stats();
    state.counters["products"] = static_cast<double>(StandardConfigurator::Product::all.size());
    state.counters["renderers"] = s.renderersConsidered;
    state.counters["drawn"] = s.drawCalls;
    state.counters["culled"] = s.renderersCulled;
    state.counters["rssMB"] = StatusMegabytes("VmRSS:");
    state.counters["peakMB"] = StatusMegabytes("VmHWM:");
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
