#include "app/AppShell.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "app/DemoArrangement.h"
#include "app/FrameScheduler.h"
#include "app/MouseCameraControl.h"
#include "app/RoomDump.h"
#include "core/Product.h"
#include "core/ZarnCamera.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/RenderQuality.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/Settings.h"
#include "platform/window/GlfwWindow.h"

namespace {
// Frames run before a headless capture, so start hooks and first layouts have happened.
constexpr int kWarmUpFrames = 3;
constexpr float kMaxFrameTime = 0.1f;

// Set from signal handlers, read by the frame loop.
std::atomic<bool> g_dumpRequested{false};
std::atomic<bool> g_closeRequested{false};

void OnDumpSignal(int) { g_dumpRequested = true; }
void OnCloseSignal(int) { g_closeRequested = true; }

bool PointerHeld() { return Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2) || Input::touchCount() > 0; }

void ApplyFrame(GLRenderBackend& backend, const RenderQuality::Frame& f) {
    backend.options.samples = f.samples;
    backend.options.ambientOcclusion = f.ambientOcclusion;
    backend.options.renderScale = f.scale;
    backend.options.smoothEdges = f.smoothEdges;
}

// A "VmRSS:" style line of /proc/self/status in megabytes; 0 where there is none.
double StatusMegabytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}
}  // namespace

AppShell::AppShell(AppOptions options, std::string defaultContentRoot)
    : _options(std::move(options)), _contentRoot(_options.ResolveContentRoot(defaultContentRoot)) {}

AppShell::~AppShell() {
    // The world's meshes and textures release their GL objects while the backend still exists.
    _world.reset();
    Graphics::SetBackend(nullptr);
}

bool AppShell::StartWorld() {
    _world = std::make_unique<World>(_contentRoot);
    std::string error;
    if (!_world->LoadScene(_options.scene, &error)) {
        std::fprintf(stderr, "skarvo: cannot load scene %s: %s\n", _options.scene.c_str(), error.c_str());
        return false;
    }
    if (_options.products > 0)
        for (DemoArrangement* a : _world->FindObjectsOfType<DemoArrangement>()) a->productTarget = _options.products;
    if (onWorldReady) onWorldReady(*_world);
    return true;
}

bool AppShell::Tick(float dt) {
    // A fault in one frame is logged; the loop goes on.
    try {
        _world->Tick(dt);
        if (onFrame) onFrame(*_world);
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Frame failed: ") + e.what());
    } catch (...) {
        Log::Error("Frame failed");
    }
    return false;
}

int AppShell::Run() {
    // From the start, so a dump asked for while the room still loads does not end the program.
    std::signal(SIGUSR1, &OnDumpSignal);
    std::signal(SIGTERM, &OnCloseSignal);
    std::signal(SIGINT, &OnCloseSignal);
    if (!_options.screenshotPath.empty()) return RunHeadless(_options.screenshotPath);
    if (!GlfwWindow::DisplayAvailable()) {
        std::fprintf(stderr, "skarvo: no display found; writing a screenshot to %s instead\n", kFallbackScreenshot);
        return RunHeadless(kFallbackScreenshot);
    }
    GlfwWindow::Options wo;
    wo.width = _options.width;
    wo.height = _options.height;
    std::string error;
    std::unique_ptr<GlfwWindow> window = GlfwWindow::Create(wo, error);
    if (!window) {
        std::fprintf(stderr, "skarvo: %s; writing a screenshot to %s instead\n", error.c_str(), kFallbackScreenshot);
        return RunHeadless(kFallbackScreenshot);
    }
    std::unique_ptr<GLRenderBackend> backend = GLRenderBackend::Create(error);
    if (!backend) {
        std::fprintf(stderr, "skarvo: cannot render in the window: %s\n", error.c_str());
        return 1;
    }
    GLRenderBackend& gl = *backend;
    Graphics::SetBackend(std::move(backend));
    int code = StartWorld() ? RunWindow(*window, gl) : 1;
    _world.reset();
    Graphics::SetBackend(nullptr);
    return code;
}

RenderQuality AppShell::ChooseQuality(const AppOptions& options, const std::string& renderer) {
    std::string name = options.quality;
    if (name.empty()) name = Settings::App().GetString("renderQuality", "auto");
    RenderQuality quality;
    if (!RenderQuality::Parse(name, renderer, quality)) {
        Log::Warning("Unknown render quality \"" + name + "\" in the settings; using auto");
        RenderQuality::Parse("auto", renderer, quality);
    }
    return quality;
}

void AppShell::DumpRoom() {
    if (_options.dumpRoomPath.empty() || !_world) return;
    std::string error;
    if (!RoomDump::Write(*_world, _options.dumpRoomPath, error)) Log::Error("Room dump failed: " + error);
}

int AppShell::RunWindow(GlfwWindow& window, GLRenderBackend& backend) {
    // The mouse drives the orbit camera on the desktop; touch screens drive it directly.
    if (auto* orbit = StandardConfigurator::ZarnCamera::instance)
        if (!orbit->gameObject()->GetComponent<MouseCameraControl>())
            orbit->gameObject()->AddComponent<MouseCameraControl>();
    RenderQuality quality = ChooseQuality(_options, backend.rendererName());
    Log::Info(std::string("Render quality: ") + RenderQuality::Name(quality.level) + " on " + backend.rendererName());
    FrameScheduler scheduler(quality);
    // Smoke runs with a frame count draw every turn, without waiting.
    const bool counted = _options.frames > 0;
    bool dumpDue = false;
    // A software renderer compiles its shaders for each kind of frame on first use, which can take
    // seconds: both kinds are drawn once now, before the room is shown, not in the middle of a drag.
    if (!counted) {
        Tick(1.0f / 60);
        if (quality.adapts()) {
            ApplyFrame(backend, quality.moving);
            Graphics::RenderFrame();
        }
        ApplyFrame(backend, quality.still);
        Graphics::RenderFrame();
        window.SwapBuffers();
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    for (int frame = 0; !window.ShouldClose(); ++frame) {
        if (counted && frame >= _options.frames) break;
        double now = std::chrono::duration<double>(Clock::now() - start).count();
        // Input already waiting (a release held back from a slow frame) is taken at once, in a frame
        // with a physics step, so the drop is judged by contacts at the place it was dragged to.
        bool pending = Input::hasPendingInput();
        window.WaitEvents(counted || pending || dumpDue ? 0 : scheduler.WaitSeconds(now));
        if (g_closeRequested) window.RequestClose();
        auto tickTime = Clock::now();
        float dt = std::chrono::duration<float>(tickTime - last).count();
        last = tickTime;
        if (pending) dt = std::max(dt, _world->fixedDeltaTime);
        Tick(dt > kMaxFrameTime ? kMaxFrameTime : dt);
        now = std::chrono::duration<double>(tickTime - start).count();
        bool forced = window.TakeRedrawRequest() | Graphics::TakeRedrawRequest();
        FrameScheduler::Decision d = scheduler.Next(now, Graphics::FrameSignature(), forced, PointerHeld());
        if (counted) d = {true, false};
        if (d.render) {
            ApplyFrame(backend, d.moving ? quality.moving : quality.still);
            Graphics::RenderFrame();
            window.SwapBuffers();
        }
        // A dump asked for now describes the room after the input sent before the
        // request, which the next turn reads: written once a turn has run since
        // and no input is waiting any more.
        if (dumpDue && !Input::hasPendingInput()) {
            DumpRoom();
            dumpDue = false;
        }
        if (g_dumpRequested.exchange(false)) dumpDue = true;
    }
    DumpRoom();
    return 0;
}

int AppShell::RunHeadless(const std::string& path) {
    // One frame and out: nothing to close gracefully.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::string error;
    std::unique_ptr<HeadlessContext> context = HeadlessContext::Create(error);
    if (!context) {
        std::fprintf(stderr, "skarvo: cannot render without a display: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<GLRenderBackend> backend = GLRenderBackend::Create(error);
    if (!backend) {
        std::fprintf(stderr, "skarvo: cannot render: %s\n", error.c_str());
        return 1;
    }
    Graphics::SetBackend(std::move(backend));
    int code = 1;
    if (StartWorld()) {
        for (int i = 0; i < kWarmUpFrames; ++i) Tick(1.0f / 60);
        if (FrameCapture::SaveToFile(path, _options.width, _options.height, error)) {
            std::printf("skarvo: wrote %s (%dx%d)\n", path.c_str(), _options.width, _options.height);
            std::printf("skarvo: %d products; resident memory %.1f MB, peak %.1f MB\n",
                        DemoArrangement::ActiveProductCount(), StatusMegabytes("VmRSS:"), StatusMegabytes("VmHWM:"));
            code = 0;
            DumpRoom();
        } else {
            std::fprintf(stderr, "skarvo: screenshot failed: %s\n", error.c_str());
        }
    }
    _world.reset();
    Graphics::SetBackend(nullptr);
    return code;
}
