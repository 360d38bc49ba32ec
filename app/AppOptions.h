#pragma once
#include <string>

// Command line of the app shells:
//   --content DIR            content root (default: ./content, else the source tree's)
//   --scene PATH             scene to open, relative to the content root
//   --screenshot FILE        render one frame headless to FILE (.png, .jpg) and exit
//   --size WxH               window or screenshot size in pixels (default 1280x720)
//   --frames N               close the window after N frames (smoke tests)
//   --products N             repeat the demo arrangement up to N products (load tests)
//   --dump-room FILE         write the room as JSON to FILE on exit (and on SIGUSR1)
//   --quality NAME           low, medium, high or auto (default: the settings file's "renderQuality", else auto)
//   --demo-room              start straight in the furnished demo room, skipping any start-up flow
struct AppOptions {
    std::string contentRoot;
    std::string scene = "room/room.json";
    std::string screenshotPath;
    int width = 1280;
    int height = 720;
    int frames = 0;  // 0: until the window is closed
    int products = 0;  // 0: the demo arrangement as authored
    std::string dumpRoomPath;
    std::string quality;  // empty: from the settings
    bool demoRoom = false;
    bool help = false;

    // False with the reason on an unknown or malformed argument.
    bool Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage(const std::string& program);
    // `contentRoot` when set, else the first of ./content and `fallback` that exists.
    std::string ResolveContentRoot(const std::string& fallback) const;
    // "1280x720" into width and height; false on anything else.
    static bool ParseSize(const std::string& text, int& width, int& height);
};
