// Whole frames of the furnished showroom on the machine's OpenGL (headless:
// Mesa's software rasteriser where there is no GPU): tick, render for the
// window and read the frame back. BM_GLFrameInteractive draws the frame the
// low quality level draws while the user drags, with one product moving each
// frame (so its shadow is drawn again), BM_GLFrameInteractive2000 the same in
// a showroom of 2,000 products, BM_GLFrameFull the still frame drawn at once,
// BM_QualitySwitch the turns where a drag ends and the next starts. The
// argument is the output width (1280: 1280x720, 960: 960x540, 1920:
// 1920x1080). Peak memory is reported as a counter; it is the process's, so
// it means most with one benchmark per run (bench/app/peak-memory.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/DemoArrangement.h"
#include "core/Product.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQuality.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"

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

// A headless context, a backend at the low quality's `moving` or still settings and the
// showroom loaded with its arrangement repeated up to `products` (0: as authored).
class Showroom {
public:
    Showroom(benchmark::State& state, int width, int products) : _width(width), _height(width * 9 / 16) {
        Log::SetEcho(false);
        std::string error;
        _context = HeadlessContext::Create(error);
        if (!_context) {
            state.SkipWithError(("no OpenGL: " + error).c_str());
            return;
        }
        std::unique_ptr<GLRenderBackend> made = GLRenderBackend::Create(error);
        if (!made) {
            state.SkipWithError(error.c_str());
            return;
        }
        backend = made.get();
        state.SetLabel(backend->rendererName());
        Graphics::SetBackend(std::move(made));
        Screen::Set(_width, _height, 96);
        world = std::make_unique<World>(std::string(SKARVO_SOURCE_DIR) + "/content");
        if (!world->LoadScene("room/room.json", &error)) {
            state.SkipWithError(error.c_str());
            world.reset();
            return;
        }
        if (products > 0) {
            auto* arrangement = world->FindObjectOfType<DemoArrangement>();
            if (!arrangement) {
                state.SkipWithError("the room has no demo arrangement");
                world.reset();
                return;
            }
            arrangement->productTarget = products;
        }
        // A shadow caster amid the others, as a drag moves one: the edges of the scene stay where they are.
        std::vector<Transform*> casters;
        Vector3 middle;
        for (MeshRenderer* r : world->FindObjectsOfType<MeshRenderer>())
            if (r->castShadows) casters.push_back(r->transform());
        for (Transform* t : casters)
            middle += t->position() / static_cast<float>(casters.size());
        for (Transform* t : casters)
            if (!_dragged || (t->position() - middle).sqrMagnitude() < (_dragged->position() - middle).sqrMagnitude())
                _dragged = t;
        // Shaders, meshes and textures reach the GL in the first frames, in both kinds.
        for (bool moving : {true, false, true}) {
            Use(moving);
            Frame(false);
        }
    }
    ~Showroom() {
        world.reset();
        Graphics::SetBackend(nullptr);
    }
    bool ready() const { return world != nullptr; }

    void Use(bool moving) { backend->options.Apply(moving ? _quality.moving : _quality.still); }
    // One turn: `drag` moves a shadow caster (so its shadow is drawn again), then tick, draw, read back.
    void Frame(bool drag) {
        if (drag && _dragged) _dragged->SetPosition(_dragged->position() + Vector3(++_step % 2 ? 0.01f : -0.01f, 0, 0));
        world->Tick(1.0f / 60);
        Graphics::RenderFrame();
        Graphics::backend().ReadPixels(nullptr, 0, 0, _width, _height, _rgba);
    }

    GLRenderBackend* backend = nullptr;
    std::unique_ptr<World> world;

private:
    int _width, _height;
    std::unique_ptr<HeadlessContext> _context;
    RenderQuality _quality = RenderQuality::For(RenderQuality::Level::Low);
    Transform* _dragged = nullptr;
    int _step = 0;
    std::vector<uint8_t> _rgba;
};

void RunFrames(benchmark::State& state, int width, bool moving, int products = 0) {
    {
        Showroom room(state, width, products);
        if (room.ready()) {
            room.Use(moving);
            double cpuStart = ProcessCpuSeconds();
            for (auto _ : state)
                room.Frame(moving);
            // Every thread's time: the rasteriser's threads do most of the work.
            state.counters["cpuMs"] = benchmark::Counter((ProcessCpuSeconds() - cpuStart) * 1e3 / state.iterations());
            state.counters["draws"] = Graphics::stats().drawCalls;
            state.counters["products"] = static_cast<double>(StandardConfigurator::Product::all.size());
        }
    }
    state.counters["peakMB"] = StatusMegabytes("VmHWM:");
}

void BM_GLFrameInteractive(benchmark::State& state) {
    RunFrames(state, static_cast<int>(state.range(0)), true);
}
void BM_GLFrameInteractive2000(benchmark::State& state) {
    RunFrames(state, 1280, true, 2000);
}
void BM_GLFrameFull(benchmark::State& state) {
    RunFrames(state, static_cast<int>(state.range(0)), false);
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The turns around a drag's end and start, as the window runs them: the still frame after
// the drop put together over several turns (its longest turn counts), then the first moving
// frame of the next drag. The time is the longer of the two.
void BM_QualitySwitch(benchmark::State& state) {
    Showroom room(state, static_cast<int>(state.range(0)), 0);
    if (!room.ready()) return;
    double endSum = 0, startSum = 0, turns = 0;
    for (auto _ : state) {
        room.Use(true);
        for (int i = 0; i < 3; ++i)
            room.Frame(true);
        // The drop: still settings, drawn progressively.
        room.Use(false);
        room.backend->options.progressive = true;
        double worstEnd = 0;
        auto t = std::chrono::steady_clock::now();
        room.Frame(false);
        worstEnd = Milliseconds(t);
        while (room.backend->framePending()) {
            t = std::chrono::steady_clock::now();
            room.backend->ContinueFrame();
            worstEnd = std::max(worstEnd, Milliseconds(t));
            ++turns;
        }
        room.backend->options.progressive = false;
        // The next drag's first frame.
        room.Use(true);
        t = std::chrono::steady_clock::now();
        room.Frame(true);
        double start = Milliseconds(t);
        endSum += worstEnd;
        startSum += start;
        state.SetIterationTime(std::max(worstEnd, start) / 1e3);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["endMs"] = endSum / n;
    state.counters["startMs"] = startSum / n;
    state.counters["stillTurns"] = turns / n;
}

BENCHMARK(BM_GLFrameInteractive)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GLFrameInteractive2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QualitySwitch)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GLFrameFull)->Arg(1280)->Arg(960)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
