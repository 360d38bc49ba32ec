#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/AppOptions.h"

class World;
class GlfwWindow;
class GLRenderBackend;
class HeadlessContext;
class RenderQuality;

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

    // Process exit code.
    int Run();

    // Where a screenshot goes when there is no display and none was asked for.
    static constexpr const char* kFallbackScreenshot = "skarvo-screenshot.png";

    // The quality level named on the command line, else by the settings file's
    // "renderQuality", else auto; auto and unknown names pick by `renderer`.
    static RenderQuality ChooseQuality(const AppOptions& options, const std::string& renderer);

private:
    bool StartWorld();
    int RunWindow(GlfwWindow& window, GLRenderBackend& backend);
    int RunHeadless(const std::string& path);
    bool Tick(float dt);
    void DumpRoom();

    AppOptions _options;
    std::string _contentRoot;
    std::unique_ptr<World> _world;
};
