#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/AppOptions.h"

class World;
class FrameLog;
class FrameScheduler;
class GlfwWindow;
class GLRenderBackend;
class HeadlessContext;
class MovingResolution;
class RenderQuality;
class RenderBackend;
class ShaderWarmUp;
class WindowContextLoan;

// Runs the app: loads the content and the scene into a world, then either
// opens the desktop window and runs the frame loop (input, World::Tick,
// rendering) until it is closed, or renders one frame headless to a file.
// Without a display a screenshot is written instead of opening the window.
class AppShell {
public:
    AppShell(AppOptions options, std::string defaultContentRoot);
    ~AppShell();

    // Called after the scene is loaded, before the first frame (extra objects, services).
    std::function<void(World&)> onWorldReady;
    // Called every frame after World::Tick, before rendering.
    std::function<void(World&)> onFrame;

    // Process exit code. In the web build the browser runs the frames: Run
    // returns once the first is scheduled and the shell lives on with the page.
    int Run();
    // The resolution scale of the last frame drawn (1: full size).
    float drawnScale() const { return _drawnScale; }

    // Where a screenshot goes when there is no display and none was asked for.
    static constexpr const char* kFallbackScreenshot = "skarvo-screenshot.png";
    // The windows, popup and start-up flow laid over the room.
    static constexpr const char* kInterface = "ui/interface.json";

    // The quality level named on the command line, else by the settings file's
    // "renderQuality", else auto; auto and unknown names pick by `renderer`.
    static RenderQuality ChooseQuality(const AppOptions& options, const std::string& renderer);

private:
    bool StartWorld();
    int PrintMarkers();
    int CalibrateCamera();
    void UseArSource();
    void StartArWhenReady();
    bool AddInterface();
    // Runs frames until the capture is due (--after), or the time-out.
    void WaitForCapture();
    bool CaptureDue(float elapsed, int frames) const;
    // Prints each new step of the start-up flow (for scripts and tests driving the window).
    void ReportStartupStep();
    // Before the world ends: the autosave's last change, the room's snapshot to --save-scene.
    void EndWorld();
    void ReleaseWorld();
    bool RoomReady(std::string& error) const;
    // Headless: frames until a stored scene asked for has arrived (or failed).
    void WaitForStoredScene();
    int RunWindow();
    // One turn of the window loop: waits for events (or the scheduler), ticks, and
    // renders when something changed, cheaply while it moves.
    void WindowFrame();
    // The room to --dump-room, when asked for.
    void DumpRoom();
    // On a software rasteriser: the room's shaders compiled off the main thread while the start-up flow runs.
    void StartShaderWarmUp(const RenderQuality& quality);
    void EndShaderWarmUp();
    // While the warm-up runs: material pictures made (patterns drawn, files decoded) a few a turn,
    // so the room's first frame only uploads them.
    void LoadPictures();
    // A line of --frame-log for the turn whose work began at `begin` (seconds).
    // `drawn`: "moving", "still" or "-".
    void LogFrame(int frame, double begin, double tickSeconds, double renderSeconds, const char* drawn);
    int RunHeadless(const std::string& path);
    // A quote or a model is of the room: the dealer's welcome is passed as a person would.
    void PassSplash();
    // The headless result: the screenshot, the quote with --quote, the model with --export-model.
    bool Capture(const std::string& path, std::string& error);
    bool Tick(float dt);

    AppOptions _options;
    std::string _contentRoot;
    std::unique_ptr<World> _world;
    int _reportedStep = -1;
    bool _arStartPending = false;
    std::unique_ptr<GlfwWindow> _window;
    double _lastFrameSeconds = -1;
    GLRenderBackend* _gl = nullptr;  // owned by Graphics
    std::unique_ptr<FrameScheduler> _scheduler;
    std::unique_ptr<MovingResolution> _movingResolution;
    float _drawnScale = 1;
    bool _drewMoving = false;
    std::unique_ptr<FrameLog> _frameLog;
    // While the warm-up has the window's backend and context: the stand-in draws the window.
    std::unique_ptr<ShaderWarmUp> _warmUp;
    std::unique_ptr<WindowContextLoan> _loan;
    std::unique_ptr<RenderBackend> _ownBackend;
    GLRenderBackend* _drawing = nullptr;  // the backend drawing the window now
    bool _stillInProgress = false;        // it was putting a still frame together at the last turn
    int _frameIndex = 0;
    int _picturesLogged = 0;
    double _startSeconds = 0;
    bool _dumpDue = false;
};
