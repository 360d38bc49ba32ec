// Whole frames of the furnished showroom on the machine's OpenGL (headless:
// Mesa's software rasteriser where there is no GPU): tick, render for the
// window and read the frame back. BM_GLFrameInteractive draws the frame the
// low quality level draws while the user drags, with one product moving each
// frame (so its shadow is drawn again), BM_GLFrameFull the still frame. The
// argument is the output width (1280: 1280x720, 960: 960x540, 1920:
// 1920x1080). Peak memory is reported as a counter; it is the process's, so
// it means most with one benchmark per run (bench/app/peak-memory.sh).
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Screen.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQuality.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double StatusMegabytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

void RunFrames(benchmark::State& state, bool moving) {
    Log::SetEcho(false);
    int width = static_cast<int>(state.range(0));
    int height = width * 9 / 16;
    std::string error;
    std::unique_ptr<HeadlessContext> context = HeadlessContext::Create(error);
    if (!context) {
        state.SkipWithError(("no OpenGL: " + error).c_str());
        return;
    }
    std::unique_ptr<GLRenderBackend> made = GLRenderBackend::Create(error);
    if (!made) {
        state.SkipWithError(error.c_str());
        return;
    }
    GLRenderBackend* backend = made.get();
    RenderQuality quality = RenderQuality::For(RenderQuality::Level::Low);
    const RenderQuality::Frame& f = moving ? quality.moving : quality.still;
    backend->options.Apply(f);
    state.SetLabel(backend->rendererName());
    Graphics::SetBackend(std::move(made));
    Screen::Set(width, height, 96);
    {
        World world(std::string(SKARVO_SOURCE_DIR) + "/content");
        if (!world.LoadScene("room/room.json", &error)) {
            state.SkipWithError(error.c_str());
        } else {
            std::vector<uint8_t> rgba;
            Transform* dragged = nullptr;
            for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>())
                if (r->castShadows && !dragged) dragged = r->transform();
            // Shaders, meshes and textures reach the GL in the first frames.
            for (int i = 0; i < 3; ++i) {
                world.Tick(1.0f / 60);
                Graphics::RenderFrame();
            }
            int frame = 0;
            double cpuStart = ProcessCpuSeconds();
            for (auto _ : state) {
                if (moving && dragged)
                    dragged->SetPosition(dragged->position() + Vector3(++frame % 2 ? 0.01f : -0.01f, 0, 0));
                world.Tick(1.0f / 60);
                Graphics::RenderFrame();
                Graphics::backend().ReadPixels(nullptr, 0, 0, width, height, rgba);
            }
            // Every thread's time: the rasteriser's threads do most of the work.
            state.counters["cpuMs"] = benchmark::Counter((ProcessCpuSeconds() - cpuStart) * 1e3 / state.iterations());
        }
        state.counters["peakMB"] = StatusMegabytes("VmHWM:");
    }
    Graphics::SetBackend(nullptr);
}

void BM_GLFrameInteractive(benchmark::State& state) {
    RunFrames(state, true);
}
void BM_GLFrameFull(benchmark::State& state) {
    RunFrames(state, false);
}

BENCHMARK(BM_GLFrameInteractive)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GLFrameFull)->Arg(1280)->Arg(960)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
