#include "app/AppShell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <thread>

#include "app/DemoArrangement.h"
#include "app/MouseCameraControl.h"
#include "app/SceneSnapshotKeeper.h"
#include "core/Product.h"
#include "core/ZarnCamera.h"
#include "platform/input/Screen.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/GlfwWindow.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <filesystem>

#include "artracker/MarkerSheet.h"
#include "artracker/VideoCaptureFrameSource.h"
#endif
#include "ar/ARButton.h"
#include "ar/SkarvoMarker.h"
#include "platform/ar/MarkerTarget.h"
#include "platform/ar/MarkerTracking.h"
#include "ui/LoadingScreen.h"
#include "ui/StartupState.h"

namespace {
// Frames run before a headless capture, so start hooks and first layouts have happened.
constexpr int kWarmUpFrames = 3;
constexpr float kMaxFrameTime = 0.1f;
// Window fades take at most 0.25 s.
constexpr float kSettleTime = 0.4f;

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
    : _options(std::move(options)), _contentRoot(_options.ResolveContentRoot(defaultContentRoot)) {
}

AppShell::~AppShell() {
    // The world's meshes and textures release their GL objects while the backend still exists.
    _world.reset();
    Graphics::SetBackend(nullptr);
    _window.reset();
}

bool AppShell::StartWorld() {
    _world = std::make_unique<World>(_contentRoot);
    std::string error;
    if (!_world->LoadScene(_options.scene, &error)) {
        std::fprintf(stderr, "skarvo: cannot load scene %s: %s\n", _options.scene.c_str(), error.c_str());
        return false;
    }
    if (_options.products > 0)
        for (DemoArrangement* a : _world->FindObjectsOfType<DemoArrangement>())
            a->productTarget = _options.products;
    UseArSource();
    if (!_options.demoRoom && !AddInterface()) return false;
    if (!_options.sceneID.empty() || !_options.sceneFile.empty() || !_options.saveSceneFile.empty()) {
        auto* keeper = _world->CreateGameObject("Scene Snapshots")->AddComponent<SceneSnapshotKeeper>();
        keeper->sceneID = _options.sceneID;
        keeper->sceneFile = _options.sceneFile;
        keeper->saveFile = _options.saveSceneFile;
    }
    if (onWorldReady) onWorldReady(*_world);
    return true;
}

void AppShell::UseArSource() {
#ifndef __EMSCRIPTEN__
    std::string source = _options.arSource;
    std::error_code ec;
    if (source.empty() && std::filesystem::exists("/dev/video0", ec)) source = "0";
    MarkerTracking::sourceFactory() = [source]() -> std::unique_ptr<IFrameSource> {
        if (source.empty()) return nullptr;
        return std::make_unique<VideoCaptureFrameSource>(source);
    };
#endif
    _arStartPending = !_options.arSource.empty();
}

void AppShell::StartArWhenReady() {
    if (!_arStartPending) return;
    if (!_options.demoRoom && StartupState::Current() != StartupState::Step::Room) return;
    _arStartPending = false;
    ARButton* button = _world->FindObjectOfType<ARButton>();
    if (!button) button = _world->CreateGameObject("AR Button")->AddComponent<ARButton>();
    if (!ARButton::arOn) button->OnClick();
}

int AppShell::PrintMarkers() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    _world = std::make_unique<World>(_contentRoot);
    std::string error;
    if (!_world->LoadScene(_options.scene, &error)) {
        std::fprintf(stderr, "skarvo: cannot load scene %s: %s\n", _options.scene.c_str(), error.c_str());
        return 1;
    }
    std::vector<MarkerSheet::Entry> entries;
    for (SkarvoMarker* m : _world->FindObjectsOfType<SkarvoMarker>()) {
        auto* target = m->gameObject()->GetComponent<MarkerTarget>();
        if (!target) continue;
        std::string purpose = m->seriesID.empty() ? "3D mode (no series)" : "series";
        for (size_t i = 0; i < m->seriesID.size(); ++i)
            purpose += (i ? ", " : " ") + std::to_string(m->seriesID[i]);
        if (!m->dealer.empty()) purpose += "; dealer " + m->dealer;
        entries.push_back({target->markerId, target->printedSize, m->gameObject()->name + ": " + purpose});
    }
    if (!MarkerSheet::Write(_options.printMarkersPath, entries, error)) {
        std::fprintf(stderr, "skarvo: cannot print the markers: %s\n", error.c_str());
        return 1;
    }
    std::printf("skarvo: wrote %zu markers to %s\n", entries.size(), _options.printMarkersPath.c_str());
    return 0;
#endif
}

bool AppShell::AddInterface() {
    std::string error;
    GameObject* interface = _world->assets().LoadTemplate(kInterface, &error);
    if (!interface) {
        std::fprintf(stderr, "skarvo: cannot load the interface %s: %s\n", kInterface, error.c_str());
        return false;
    }
    LoadingScreen::countryOverride = _options.country;
    _world->Instantiate(interface);
    return true;
}

bool AppShell::CaptureDue(float elapsed, int frames) const {
    if (frames < kWarmUpFrames) return false;
    if (_options.after.empty()) return true;
    if (_options.afterSeconds >= 0) return elapsed >= _options.afterSeconds;
    if (_options.demoRoom) return true;  // no start-up flow to wait for
    StartupState::Step now = StartupState::Current();
    if (_options.after == "ready") return StartupState::WaitsForUser(now);
    StartupState::Step wanted;
    return StartupState::Parse(_options.after, wanted) && now == wanted;
}

void AppShell::WaitForStoredScene() {
    auto* keeper = _world->FindObjectOfType<SceneSnapshotKeeper>();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (keeper && keeper->opening() && std::chrono::steady_clock::now() < until) {
        Tick(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The replaced room goes at the end of a frame; the new one has started after another.
    for (int i = 0; keeper && i < kWarmUpFrames; ++i)
        Tick(1.0f / 60);
}

void AppShell::EndWorld() {
    if (!_world || _options.saveSceneFile.empty()) return;
    if (auto* keeper = _world->FindObjectOfType<SceneSnapshotKeeper>()) keeper->Save(_options.saveSceneFile);
}

bool AppShell::Tick(float dt) {
    // A fault in one frame is logged; the loop goes on.
    try {
        _world->Tick(dt);
        StartArWhenReady();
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
    if (!_options.printMarkersPath.empty()) return PrintMarkers();
    if (!_options.screenshotPath.empty()) return RunHeadless(_options.screenshotPath);
    if (!GlfwWindow::DisplayAvailable()) {
        std::fprintf(stderr, "skarvo: no display found; writing a screenshot to %s instead\n", kFallbackScreenshot);
        return RunHeadless(kFallbackScreenshot);
    }
    GlfwWindow::Options wo;
    wo.width = _options.width;
    wo.height = _options.height;
    std::string error;
    _window = GlfwWindow::Create(wo, error);
    if (!_window) {
        std::fprintf(stderr, "skarvo: %s; writing a screenshot to %s instead\n", error.c_str(), kFallbackScreenshot);
        return RunHeadless(kFallbackScreenshot);
    }
    std::unique_ptr<GLRenderBackend> backend = GLRenderBackend::Create(error);
    if (!backend) {
        std::fprintf(stderr, "skarvo: cannot render in the window: %s\n", error.c_str());
        return 1;
    }
    Graphics::SetBackend(std::move(backend));
    int code = StartWorld() ? RunWindow() : 1;
#ifdef __EMSCRIPTEN__
    if (code == 0) return 0;  // the page keeps the window and the world
#endif
    EndWorld();
    _world.reset();
    Graphics::SetBackend(nullptr);
    _window.reset();
    return code;
}

void AppShell::ReportStartupStep() {
    if (_options.demoRoom) return;
    int now = static_cast<int>(StartupState::Current());
    if (now == _reportedStep) return;
    _reportedStep = now;
    std::printf("skarvo: start-up step \"%s\"\n", StartupState::Name(static_cast<StartupState::Step>(now)));
    std::fflush(stdout);
}

int AppShell::RunWindow() {
    // The mouse drives the orbit camera on the desktop; touch screens drive it directly.
    if (auto* orbit = StandardConfigurator::ZarnCamera::instance)
        if (!orbit->gameObject()->GetComponent<MouseCameraControl>())
            orbit->gameObject()->AddComponent<MouseCameraControl>();
#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop_arg(
        [](void* self) {
            static_cast<AppShell*>(self)->WindowFrame();
        },
        this, 0, false);
#else
    for (int frame = 0; !_window->ShouldClose(); ++frame) {
        if (_options.frames > 0 && frame >= _options.frames) break;
        WindowFrame();
    }
#endif
    return 0;
}

void AppShell::WindowFrame() {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    float dt = _lastFrameSeconds < 0 ? 0 : static_cast<float>(now - _lastFrameSeconds);
    _lastFrameSeconds = now;
    _window->PollEvents();
    Tick(dt > kMaxFrameTime ? kMaxFrameTime : dt);
    ReportStartupStep();
    Graphics::RenderFrame();
    _window->SwapBuffers();
}

void AppShell::WaitForCapture() {
    // Answers from the service arrive between frames, so frames run in real time.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    float settle = -1;  // once due, a little longer so window fades have finished
    for (int frame = 0;; ++frame) {
        auto now = Clock::now();
        float elapsed = std::chrono::duration<float>(now - start).count();
        float dt = frame == 0 ? 1.0f / 60 : std::chrono::duration<float>(now - last).count();
        last = now;
        Tick(dt > kMaxFrameTime ? kMaxFrameTime : dt);
        if (settle < 0 && CaptureDue(elapsed, frame + 1))
            settle = _options.after.empty() ? elapsed : elapsed + kSettleTime;
        if (settle >= 0 && elapsed >= settle) return;
        if (elapsed > _options.timeout && !_options.after.empty() && _options.afterSeconds < 0 && settle < 0) {
            std::fprintf(stderr, "skarvo: the start-up flow did not reach \"%s\" within %.0f s (it shows \"%s\")\n",
                         _options.after.c_str(), _options.timeout, StartupState::Name(StartupState::Current()));
            return;
        }
        if (!_options.after.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
}

int AppShell::RunHeadless(const std::string& path) {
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
    // The interface lays itself out for the picture's size.
    Screen::Set(_options.width, _options.height, Screen::dpi());
    int code = 1;
    if (StartWorld()) {
        WaitForCapture();
        WaitForStoredScene();
        if (FrameCapture::SaveToFile(path, _options.width, _options.height, error)) {
            std::printf("skarvo: wrote %s (%dx%d)", path.c_str(), _options.width, _options.height);
            if (!_options.demoRoom) std::printf(", start-up at \"%s\"", StartupState::Name(StartupState::Current()));
            std::printf("\n");
            std::printf("skarvo: %zu products; resident memory %.1f MB, peak %.1f MB\n",
                        StandardConfigurator::Product::all.size(), StatusMegabytes("VmRSS:"),
                        StatusMegabytes("VmHWM:"));
            code = 0;
        } else {
            std::fprintf(stderr, "skarvo: screenshot failed: %s\n", error.c_str());
        }
        EndWorld();
    }
    _world.reset();
    Graphics::SetBackend(nullptr);
    return code;
}
