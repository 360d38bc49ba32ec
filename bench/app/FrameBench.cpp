// Engine CPU time of one frame of the showroom with the null backend: input
// snapshot, component hooks, then culling and draw-list building for every
// camera. The argument is the number of sample furniture pieces in the room
// (a sideboard has 15 parts, a shelf 8).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/Graphics.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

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
    GameObject* sideboard = world.assets().LoadTemplate("room/samples/sideboard.json");
    GameObject* shelf = world.assets().LoadTemplate("room/samples/shelf.json");
    if (!sideboard || !shelf) {
        state.SkipWithError("sample furniture missing");
        return;
    }
    int pieces = static_cast<int>(state.range(0));
    for (int i = 0; i < pieces; ++i) {
        GameObject* piece = world.Instantiate(i % 2 ? shelf : sideboard);
        // Rows along the back wall and across the floor, some behind the camera.
        float x = -3.0f + (i % 8) * 0.85f, z = -2.6f + (i / 8) * 0.9f;
        piece->transform()->SetPosition({x, 0, z});
    }
    world.Tick();
    int frame = 0;
    for (auto _ : state) {
        float t = frame++ * 0.05f;
        Input::SetMousePosition({640 + 300 * std::sin(t), 360 + 200 * std::cos(t)});
        Input::SetMouseButton(0, frame % 30 < 15);
        world.Tick(1.0f / 60);
        Graphics::RenderFrame();
    }
    const RenderStats& s = Graphics::stats();
    state.counters["renderers"] = s.renderersConsidered;
    state.counters["drawn"] = s.drawCalls;
    state.counters["culled"] = s.renderersCulled;
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
