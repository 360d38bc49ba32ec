#include "app/AppShell.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <thread>

#include "app/DemoArrangement.h"
#include "app/FrameLog.h"
#include "app/FrameScheduler.h"
#include "app/FurnitureView.h"
#include "app/MouseCameraControl.h"
#include "app/MovingResolution.h"
#include "app/RoomAutosave.h"
#include "app/RoomDump.h"
#include "app/RoomModel.h"
#include "app/SceneSnapshotKeeper.h"
#include "core/Product.h"
#include "core/ZarnCamera.h"
#include "platform/input/Input.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ObjectPicture.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/ShaderWarmUp.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/LeakCheck.h"
#include "platform/system/Log.h"
#include "platform/system/Settings.h"
#include "platform/window/GlfwWindow.h"
#include "platform/window/Screen.h"
#include "platform/window/WindowContextLoan.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/QuoteDocument.h"
#include "platform/ar/ArTrackerLoader.h"
#include "platform/ar/ArTrackerModule.h"
#endif
#include "ar/ARButton.h"
#include "ar/SkarvoMarker.h"
#include "data/server/DealerData.h"
#include "platform/ar/MarkerTarget.h"
#include "platform/ar/MarkerTracking.h"
#include "ui/DealerSplash.h"
#include "ui/LoadingScreen.h"
#include "ui/ProductPictures.h"
#include "ui/StartupState.h"

namespace {
// Frames run before a headless capture, so start hooks and first layouts have happened.
constexpr int kWarmUpFrames = 3;
// Caps the time one frame may advance the world: after a stall of 2 s the world moves on by 0.1 s
// instead of jumping.
constexpr float kMaxFrameTime = 0.1f;
// Window fades take at most 0.25 s.
constexpr float kSettleTime = 0.4f;

// Set from signal handlers, read by the frame loop.
std::atomic<bool> g_dumpRequested{false};
std::atomic<bool> g_closeRequested{false};

// Very little may be called inside a signal handler, so this one leaves a flag and the file is
// written later from the frame loop.
void OnDumpSignal(int) {
    g_dumpRequested = true;
}
void OnCloseSignal(int) {
    g_closeRequested = true;
}

bool PointerHeld() {
    return Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2) || Input::touchCount() > 0;
}

void ApplyFrame(GLRenderBackend& backend, const RenderQuality::Frame& f) {
    backend.options.Apply(f);
}

// A steady clock has no meaningful zero but does not jump when the system time is changed, so use
// only differences between two readings.
double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A "VmRSS:" style line of /proc/self/status in megabytes; 0 where there is none.
double StatusMegabytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The kernel gives these values in kB: "VmRSS:   204800 kB" matches the key, atof skips the
    // blanks and reads 204800, and the result is 200 MB.
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}
}  // namespace

// _contentRoot is computed from _options, not from the moved-from parameter. This relies on
// _options being declared before _contentRoot in the class, since members are initialised in
// declaration order.
AppShell::AppShell(AppOptions options, std::string defaultContentRoot)
    : _options(std::move(options)), _contentRoot(_options.ResolveContentRoot(defaultContentRoot)) {
}

AppShell::~AppShell() {
    EndShaderWarmUp();
    ReleaseWorld();
    _window.reset();
}

void AppShell::ReleaseWorld() {
    // The world's meshes and textures release their GL objects while the backend still exists.
    _world.reset();
    Graphics::SetBackend(nullptr);
    // The sanitizer build's leak check, while the window is still open: closing
    // it unloads the GL driver, whose own blocks would then count as leaks.
    LeakCheck::RunNow();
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
    // A window is where a customer works; a headless run only pictures a room.
    if (_window && !_options.demoRoom) _world->CreateGameObject("Room Autosave")->AddComponent<RoomAutosave>();
    if (onWorldReady) onWorldReady(*_world);
    return true;
}

void AppShell::UseArSource() {
#ifndef __EMSCRIPTEN__
    std::string source = _options.arSource;
    std::error_code ec;
    if (source.empty() && std::filesystem::exists("/dev/video0", ec)) source = "0";
    // The tracker's OpenCV module is loaded when AR is first switched on, not at start.
    if (!MarkerTracking::detectorFactory())
        MarkerTracking::detectorFactory() = [](std::string& error) -> std::unique_ptr<IMarkerDetector> {
            const ArTrackerModule* module = ArTrackerLoader::Shared().Load(error);
            return module ? module->createDetector() : nullptr;
        };
    // Without a camera there is no factory, so the views that need one are not offered.
    MarkerTracking::sourceFactory() = nullptr;
    if (!source.empty())
        MarkerTracking::sourceFactory() = [source]() -> std::unique_ptr<IFrameSource> {
            std::string error;
            const ArTrackerModule* module = ArTrackerLoader::Shared().Load(error);
            return module ? module->openSource(source) : nullptr;
        };
#endif
    _arStartPending = !_options.arSource.empty();
}

// Called from each Tick and returns at once when nothing is pending. With the start-up flow it
// holds back until the Room step; the demo room has no such flow and starts on the first frame.
void AppShell::StartArWhenReady() {
    if (!_arStartPending) return;
    if (!_options.demoRoom && StartupState::Current() != StartupState::Step::Room) return;
    // Cleared before the work, so an exception below, which Tick catches, is not repeated on every
    // later frame.
    _arStartPending = false;
    // Without a chosen series (the demo room) the series-independent markers count.
    if (!DealerData::Series::current()) SkarvoMarker::SetActiveMarkers(-1);
    ARButton* button = _world->FindObjectOfType<ARButton>();
    if (!button) button = _world->CreateGameObject("AR Button")->AddComponent<ARButton>();
    // The click is skipped when AR is already on.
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
    std::vector<PrintedMarker> entries;
    for (SkarvoMarker* m : _world->FindObjectsOfType<SkarvoMarker>()) {
        auto* target = m->gameObject()->GetComponent<MarkerTarget>();
        if (!target) continue;
        std::string purpose = m->seriesID.empty() ? "3D mode (no series)" : "series";
        for (size_t i = 0; i < m->seriesID.size(); ++i)
            purpose += (i ? ", " : " ") + std::to_string(m->seriesID[i]);
        if (!m->dealer.empty()) purpose += "; dealer " + m->dealer;
        entries.push_back(
            {target->markerId, target->printedSize, m->gameObject()->name + ": " + purpose, target->boardSquares});
    }
    const ArTrackerModule* module = ArTrackerLoader::Shared().Load(error);
    if (!module || !module->writeMarkerSheet(_options.printMarkersPath, entries, error)) {
        std::fprintf(stderr, "skarvo: cannot print the markers: %s\n", error.c_str());
        return 1;
    }
    std::printf("skarvo: wrote %zu markers to %s\n", entries.size(), _options.printMarkersPath.c_str());
    return 0;
#endif
}

// Writes the calibration where the arCalibration setting names a file, else
// to ar-calibration.json in the working folder, and says how to use it.
int AppShell::CalibrateCamera() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    std::string error;
    const ArTrackerModule* module = ArTrackerLoader::Shared().Load(error);
    CameraIntrinsics k;
    double rms = 0;
    int views = 0;
    if (!module || !module->calibrateCamera(_options.calibrateCamera, k, rms, views, error)) {
        std::fprintf(stderr, "skarvo: cannot calibrate the camera %s: %s\n", _options.calibrateCamera.c_str(),
                     error.c_str());
        return 1;
    }
    std::string path = Settings::App().GetString(MarkerTracking::kCalibrationSetting, "");
    if (path.empty() || path[0] == '{') path = "ar-calibration.json";
    nlohmann::json json = {{"width", k.width}, {"height", k.height},        {"fx", k.fx}, {"fy", k.fy}, {"cx", k.cx},
                           {"cy", k.cy},       {"distortion", k.distortion}};
    std::ofstream out(path, std::ios::trunc);
    out << json.dump(2) << "\n";
    if (!out.flush()) {
        std::fprintf(stderr, "skarvo: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("skarvo: camera calibrated from %d views, reprojection error %.2f px; wrote %s (setting %s)\n", views,
                rms, path.c_str(), MarkerTracking::kCalibrationSetting);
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
    // Set before Instantiate, so the value is in place for whatever the interface reads while it
    // is created. 0 means no override.
    LoadingScreen::countryOverride = _options.country;
    _world->Instantiate(interface);
    return true;
}

// The order of the tests matters. The warm-up comes first, so even --after 0 waits for three
// frames; seconds come before step names, since `after` holds text in both cases.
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

// Returns at once without a keeper. Otherwise frames run until it is no longer opening or 30 s of
// real time have passed; after that the capture goes on with the room as it is.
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
    if (!_world) return;
    if (auto* autosave = _world->FindObjectOfType<RoomAutosave>()) autosave->Flush();
    if (_options.saveSceneFile.empty()) return;
    if (auto* keeper = _world->FindObjectOfType<SceneSnapshotKeeper>()) keeper->Save(_options.saveSceneFile);
}

// An exception from the world's tick also skips the AR start and onFrame for that frame. The
// result tells whether the frame completed.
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
    // From the start, so a dump asked for while the room still loads does not end the program.
    std::signal(SIGUSR1, &OnDumpSignal);
    std::signal(SIGTERM, &OnCloseSignal);
    std::signal(SIGINT, &OnCloseSignal);
    if (!_options.printMarkersPath.empty()) return PrintMarkers();
    if (!_options.calibrateCamera.empty()) return CalibrateCamera();
    if (!_options.quotePath.empty()) {
        // A quote is priced: it waits for the downloads unless told otherwise.
        if (_options.after.empty()) _options.after = "ready";
        return RunHeadless(_options.quotePath);
    }
    if (!_options.modelPath.empty()) {
        // A model is of the room a person would see: after the start-up flow, like a quote.
        if (_options.after.empty()) _options.after = "ready";
        return RunHeadless(_options.modelPath);
    }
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
    _gl = _drawing = backend.get();
    Graphics::SetBackend(std::move(backend));
    int code = StartWorld() ? RunWindow() : 1;
#ifdef __EMSCRIPTEN__
    if (code == 0) return 0;  // the page keeps the window and the world
#endif
    EndShaderWarmUp();
    EndWorld();
    ReleaseWorld();
    _window.reset();
    return code;
}

void AppShell::ReportStartupStep() {
    if (_options.demoRoom) return;
    int now = static_cast<int>(StartupState::Current());
    // _reportedStep starts at -1, so the first step is printed too; later turns print only on a
    // change.
    if (now == _reportedStep) return;
    _reportedStep = now;
    std::printf("skarvo: start-up step \"%s\"\n", StartupState::Name(static_cast<StartupState::Step>(now)));
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for a step
    // would not see the line in time.
    std::fflush(stdout);
}

int AppShell::RunWindow() {
    // The mouse drives the orbit camera on the desktop; touch screens drive it directly.
    if (auto* orbit = StandardConfigurator::ZarnCamera::instance)
        if (!orbit->gameObject()->GetComponent<MouseCameraControl>())
            orbit->gameObject()->AddComponent<MouseCameraControl>();
    RenderQuality quality = ChooseQuality(_options, _gl->rendererName());
    Log::Info(std::string("Render quality: ") + RenderQuality::Name(quality.level) + " on " + _gl->rendererName());
    _scheduler = std::make_unique<FrameScheduler>(quality);
    if (_options.adaptMovingResolution) _movingResolution = std::make_unique<MovingResolution>(quality.moving.scale);
    _startSeconds = NowSeconds();
    if (!_options.frameLogPath.empty()) {
        _frameLog = std::make_unique<FrameLog>();
        std::string error;
        if (!_frameLog->Open(_options.frameLogPath, error)) Log::Error(error);
    }
    // A software renderer compiles its shaders for each kind of frame on first use, which can take
    // seconds: both kinds are drawn once now, before the room is shown, not in the middle of a drag.
    if (_options.frames <= 0) {
        const double begin = NowSeconds();
        Tick(1.0f / 60);
        const double ticked = NowSeconds();
        if (quality.adapts()) {
            ApplyFrame(*_gl, quality.moving);
            Graphics::RenderFrame();
        }
        ApplyFrame(*_gl, quality.still);
        Graphics::RenderFrame();
        _window->SwapBuffers();
        if (!_options.demoRoom && RenderQuality::Software(_gl->rendererName())) StartShaderWarmUp(quality);
        LogFrame(_frameIndex++, begin, ticked - begin, NowSeconds() - ticked, "still");
    }
#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop_arg([](void* self) { static_cast<AppShell*>(self)->WindowFrame(); }, this, 0, false);
#else
    for (int frame = 0; !_window->ShouldClose(); ++frame) {
        if (_options.frames > 0 && frame >= _options.frames) break;
        WindowFrame();
    }
    DumpRoom();
#endif
    return 0;
}

void AppShell::WindowFrame() {
    if (_warmUp && _warmUp->done()) EndShaderWarmUp();
    if (_warmUp) LoadPictures();
    const bool counted = _options.frames > 0;
    // Input already waiting (a release held back from a slow frame) is taken at once, in a frame
    // with a physics step, so the drop is judged by contacts at the place it was dragged to.
    const bool pending = Input::hasPendingInput();
#ifdef __EMSCRIPTEN__
    _window->PollEvents();
#else
    // Sleeps until input comes, or the scheduler wants another turn: an idle window costs nothing.
    double wait = counted || pending || _dumpDue || _drawing->framePending()
                      ? 0
                      : _scheduler->WaitSeconds(NowSeconds() - _startSeconds);
    _window->WaitEvents(wait);
#endif
    if (g_closeRequested) _window->RequestClose();
    double now = NowSeconds();
    float dt = _lastFrameSeconds < 0 ? 0 : static_cast<float>(now - _lastFrameSeconds);
    _lastFrameSeconds = now;
    if (pending) dt = std::max(dt, _world->fixedDeltaTime);
    // The turn after a moving frame tells what that frame cost.
    if (_movingResolution && _drewMoving) _movingResolution->Moving(dt);
    Tick(dt > kMaxFrameTime ? kMaxFrameTime : dt);
    ReportStartupStep();
    const double ticked = NowSeconds();
    // Both requests are taken every frame, so neither carries over to the next.
    const bool windowAsked = _window->TakeRedrawRequest();
    const bool graphicsAsked = Graphics::TakeRedrawRequest();
    const bool forced = windowAsked || graphicsAsked;
    // A still frame drawn over several turns that something else abandoned (a product picture,
    // the end of the shader warm-up) is begun again.
    if (_stillInProgress && !_drawing->framePending()) _scheduler->StillLost();
    FrameScheduler::Decision d =
        _scheduler->Next(now - _startSeconds, Graphics::FrameSignature(), forced, PointerHeld());
    if (counted) d = {true, false};
    const char* drawn = "-";
    if (d.render) {
        RenderQuality::Frame frame = d.moving ? _scheduler->quality().moving : _scheduler->quality().still;
        if (_movingResolution && d.moving) frame.scale = _movingResolution->scale();
        _drawnScale = frame.scale;
        ApplyFrame(*_drawing, frame);
        // After a change the full frame is put together a band a turn, so input is answered
        // meanwhile and the next change abandons it.
        _drawing->options.progressive = !counted && !d.moving && _scheduler->quality().adapts();
        Graphics::RenderFrame();
        if (_drawing->framePending()) {
            drawn = "band";
        } else {
            _window->SwapBuffers();
            drawn = d.moving ? "moving" : "still";
        }
    } else if (_drawing->framePending()) {
        drawn = "band";
        if (_drawing->ContinueFrame()) {
            _window->SwapBuffers();
            drawn = "still";
        }
    }
    _stillInProgress = _drawing->framePending();
    _drewMoving = d.render && d.moving;
    LogFrame(_frameIndex++, now, ticked - now, NowSeconds() - ticked, drawn);
    // A dump asked for now describes the room after the input sent before the
    // request, which the next turn reads: written once a turn has run since
    // and no input is waiting any more.
    if (_dumpDue && !Input::hasPendingInput()) {
        DumpRoom();
        _dumpDue = false;
    }
    if (g_dumpRequested.exchange(false)) _dumpDue = true;
}

RenderQuality AppShell::ChooseQuality(const AppOptions& options, const std::string& renderer) {
    std::string name = options.quality;
    if (name.empty()) name = Settings::App().GetString("renderQuality", "auto");
    RenderQuality quality;
    // Names from the command line were already checked by AppOptions::Parse, so the warning speaks
    // of the settings file.
    if (!RenderQuality::Parse(name, renderer, quality)) {
        Log::Warning("Unknown render quality \"" + name + "\" in the settings; using auto");
        RenderQuality::Parse("auto", renderer, quality);
    }
    return quality;
}

void AppShell::StartShaderWarmUp(const RenderQuality& quality) {
#ifndef __EMSCRIPTEN__
    std::string error;
    std::unique_ptr<WindowContextLoan> loan = WindowContextLoan::Begin(*_window, error);
    std::unique_ptr<GLRenderBackend> standIn = loan ? GLRenderBackend::Create(_gl->options, error) : nullptr;
    if (!standIn) {
        loan.reset();
        Log::Warning("The room's shaders are compiled as they are first drawn: " + error);
        return;
    }
    // The window's two kinds of frames, and product pictures drawn after either.
    std::vector<ShaderWarmUp::Frame> frames;
    for (const RenderQuality::Frame* f : {&quality.still, &quality.moving}) {
        ShaderWarmUp::Frame frame;
        ApplyFrame(*_gl, *f);
        frame.options = _gl->options;
        frame.width = _options.width;
        frame.height = _options.height;
        Graphics::GatherLighting(*_world, frame.lighting);
        frames.push_back(frame);
        frame.picture = true;
        frame.width = frame.height = 192;
        frame.lighting = ObjectPicture::Lighting();
        frames.push_back(frame);
    }
    std::vector<ShaderWarmUp::Look> looks = ShaderWarmUp::LooksOf(*_world);
    // The stand-in draws the window from now on; its own shaders are compiled here, in the first frame.
    _drawing = standIn.get();
    _ownBackend = Graphics::ExchangeBackend(std::move(standIn));
    for (const RenderQuality::Frame* f : {&quality.moving, &quality.still}) {
        ApplyFrame(*_drawing, *f);
        Graphics::RenderFrame();
    }
    _window->SwapBuffers();
    _loan = std::move(loan);
    _warmUp = std::make_unique<ShaderWarmUp>();
    WindowContextLoan* lent = _loan.get();
    _warmUp->Start(
        *_gl, [lent] { return lent->Take(); }, [lent] { lent->Return(); }, frames, looks);
    ShaderWarmUp* warmUp = _warmUp.get();
    // Done only once the window's own backend draws again (the next turn after the last frame).
    _drawing->SetPreparation([warmUp] { return std::min(warmUp->progress(), 0.99f); });
    Log::Info("Preparing the shaders of " + std::to_string(looks.size()) + " kinds of surfaces in " +
              std::to_string(frames.size()) + " kinds of frames");
#else
    (void)quality;
#endif
}

void AppShell::EndShaderWarmUp() {
    if (!_warmUp) return;
    _warmUp->Stop();
    _warmUp.reset();
    if (!_ownBackend) return;
    // The stand-in goes while its context is current, then the window's own takes over again.
    _drawing = _gl;
    Graphics::ExchangeBackend(std::move(_ownBackend)).reset();
    _loan.reset();
}

void AppShell::LoadPictures() {
    constexpr double kBudget = 0.008;
    const double until = NowSeconds() + kBudget;
    for (Texture2D* t : _world->assets().FindAll<Texture2D>()) {
        if (t->isLoaded()) continue;
        t->pixels();
        if (NowSeconds() > until) return;
    }
}

void AppShell::LogFrame(int frame, double begin, double tickSeconds, double renderSeconds, const char* drawn) {
    if (!_frameLog) return;
    FrameLog::Line line;
    line.frame = frame;
    line.atMs = (begin - _startSeconds) * 1000;
    line.tickMs = tickSeconds * 1000;
    line.renderMs = renderSeconds * 1000;
    line.drawn = drawn;
    line.step = _options.demoRoom ? "none" : StartupState::Name(StartupState::Current());
    if (LoadingScreen* loading = LoadingScreen::instance()) line.progress = loading->progress();
    line.prepared = Graphics::backend().PreparationProgress();
    line.pictures = ProductPictures::counts().rendered - _picturesLogged;
    line.held = PointerHeld();
    _picturesLogged = ProductPictures::counts().rendered;
    _frameLog->Write(line);
}

// Does nothing without a path or a world. A failed write is logged and does not change the exit
// code.
void AppShell::DumpRoom() {
    if (_options.dumpRoomPath.empty() || !_world) return;
    std::string error;
    if (!RoomDump::Write(*_world, _options.dumpRoomPath, error)) Log::Error("Room dump failed: " + error);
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
        // The first frame has no predecessor, and the measured time would be close to zero, so it
        // gets a nominal 1/60 s.
        float dt = frame == 0 ? 1.0f / 60 : std::chrono::duration<float>(now - last).count();
        last = now;
        Tick(dt > kMaxFrameTime ? kMaxFrameTime : dt);
        // settle holds the elapsed time at which to stop. With --after 2, a frame at 2.01 s sets
        // it to 2.41, and the first frame at or past that returns. Without --after it equals the
        // current time, so the third frame returns at once.
        if (settle < 0 && CaptureDue(elapsed, frame + 1))
            settle = _options.after.empty() ? elapsed : elapsed + kSettleTime;
        if (settle >= 0 && elapsed >= settle) return;
        // The time-out applies only to a named step, since a wait in seconds ends by itself:
        // --after 60 works with the default time-out of 30. After the message the caller still
        // captures what is showing.
        if (elapsed > _options.timeout && !_options.after.empty() && _options.afterSeconds < 0 && settle < 0) {
            std::fprintf(stderr, "skarvo: the start-up flow did not reach \"%s\" within %.0f s (it shows \"%s\")\n",
                         _options.after.c_str(), _options.timeout, StartupState::Name(StartupState::Current()));
            return;
        }
        if (!_options.after.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
}

void AppShell::PassSplash() {
    DealerSplash* splash = DealerSplash::instance();
    if (!splash || StartupState::Current() != StartupState::Step::Splash) return;
    splash->OnButton();
    // At most 120 ticks, 2 s of world time, for the change to the room; the loop ends as soon as
    // the Room step is reached.
    for (int i = 0; i < 120 && StartupState::Current() != StartupState::Step::Room; ++i)
        Tick(1.0f / 60);
}

bool AppShell::Capture(const std::string& path, std::string& error) {
    if (!_options.modelPath.empty()) {
        RoomModel::Options model;
        model.withRoom = _options.modelWithRoom;
        return RoomReady(error) && RoomModel::Write(*_world, path, model, error);
    }
    if (_options.quotePath.empty()) {
        if (_options.furnitureOnly) FurnitureView::Apply(*_world);
        return FrameCapture::SaveToFile(path, _options.width, _options.height, error);
    }
#ifdef __EMSCRIPTEN__
    error = "the web build writes no quotes";
    return false;
#else
    return RoomReady(error) && QuoteDocument::WriteRoom(path, error);
#endif
}

bool AppShell::RoomReady(std::string& error) const {
    // A quote or a model is of a furnished room: rather no file than an empty one.
    if (_options.demoRoom) return true;  // offline and unpriced, as asked
    const StartupState::Step step = StartupState::Current();
    if (step == StartupState::Step::CountrySelector) {
        error = "no country is chosen yet: add --country ID (the README lists the ids)";
        return false;
    }
    if (step != StartupState::Step::Room) {
        error = std::string("the start-up flow stopped at \"") + StartupState::Name(step) + "\", not in the room";
        return false;
    }
    if (DemoArrangement::ActiveProductCount() == 0) {
        error = "the room is empty: open a stored room with --scene ID or --scene-file FILE";
        return false;
    }
    return true;
}

int AppShell::RunHeadless(const std::string& path) {
    // One frame and out: nothing to close gracefully.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::string error;
    const bool model = !_options.modelPath.empty();
    std::unique_ptr<HeadlessContext> context;
    if (model) {
        // A model needs no pixels: it is written on machines without any GL too.
        Graphics::SetBackend(std::make_unique<NullRenderBackend>());
    } else {
        context = HeadlessContext::Create(error);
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
    }
    // The interface lays itself out for the picture's size.
    Screen::Set(_options.width, _options.height, Screen::dpi());
    int code = 1;
    if (StartWorld()) {
        WaitForCapture();
        if (!_options.quotePath.empty() || model) PassSplash();
        WaitForStoredScene();
        const char* what = model ? "model" : _options.quotePath.empty() ? "screenshot" : "quote";
        if (Capture(path, error)) {
            if (!_options.quotePath.empty() || model)
                std::printf("skarvo: wrote the %s %s", what, path.c_str());
            else
                std::printf("skarvo: wrote %s (%dx%d)", path.c_str(), _options.width, _options.height);
            if (!_options.demoRoom) std::printf(", start-up at \"%s\"", StartupState::Name(StartupState::Current()));
            std::printf("\n");
            std::printf("skarvo: %d products; resident memory %.1f MB, peak %.1f MB\n",
                        DemoArrangement::ActiveProductCount(), StatusMegabytes("VmRSS:"), StatusMegabytes("VmHWM:"));
            DumpRoom();
            code = 0;
        } else {
            std::fprintf(stderr, "skarvo: %s failed: %s\n", what, error.c_str());
        }
        EndWorld();
    }
    ReleaseWorld();
    return code;
}
