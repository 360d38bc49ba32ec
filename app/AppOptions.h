#pragma once
#include <string>

// Command line of the app shells:
//   --content DIR            content root (default: ./content, else the source tree's)
//   --room PATH              scene to open, relative to the content root
//   --scene ID               stored scene to open from the service
//   --scene-file FILE        scene snapshot file to open
//   --save-scene FILE        write the room's snapshot to FILE on exit (and on Ctrl+S)
//   --screenshot FILE        render one frame headless to FILE (.png, .jpg) and exit
//   --furniture-only         with --screenshot: the furniture alone on a flat magenta background
//   --quote FILE             write a printable quote of the room (PDF) headless and exit
//   --export-model FILE      write the room's furniture as glTF binary headless and exit
//   --model-with-room        with --export-model: the walls and floor as well
//   --size WxH               window or screenshot size in pixels (default 1280x720)
//   --frames N               close the window after N frames (smoke tests)
//   --products N             repeat the demo arrangement up to N products (load tests)
//   --demo-room              straight into the demo room, without the start-up flow
//   --country ID             start as if that country had been chosen (the stored choice stays)
//   --after SECONDS|STEP     with --screenshot: capture after that many seconds, or once
//                            the start-up flow reaches STEP ("ready": waits for the user)
//   --timeout SECONDS        longest wait for --after STEP (default 30)
//   --dump-room FILE         write the room as JSON to FILE on exit (and on SIGUSR1)
//   --frame-log FILE         write one line per turn of the window loop (its time, the start-up step) to FILE
//   --quality NAME           low, medium, high or auto (default: the settings file's "renderQuality", else auto)
//   --print-markers FILE     write a printable sheet of the AR markers (PNG) and exit
//   --ar-source DEVICE|FILE  AR camera frames from a device or a recorded video; starts in AR
struct AppOptions {
    std::string contentRoot;
    std::string scene = "room/room.json";
    std::string sceneID;
    std::string sceneFile;
    std::string saveSceneFile;
    std::string screenshotPath;
    bool furnitureOnly = false;
    std::string quotePath;
    std::string modelPath;
    bool modelWithRoom = false;
    int width = 1280;
    int height = 720;
    int frames = 0;    // 0: until the window is closed
    int products = 0;  // 0: the demo arrangement as authored
    bool demoRoom = false;
    int country = 0;  // 0: the stored choice, or the first-run choice
    // Empty: a few frames. Else seconds (afterSeconds >= 0) or a start-up step name.
    std::string after;
    float afterSeconds = -1;
    float timeout = 30;
    std::string dumpRoomPath;
    std::string frameLogPath;
    std::string quality;  // empty: from the settings
    // The resolution of moving frames follows their measured time (MovingResolution).
    bool adaptMovingResolution = false;
    std::string printMarkersPath;
    std::string arSource;
    std::string calibrateCamera;  // a device or recording of the calibration board
    bool help = false;

    // False with the reason on an unknown or malformed argument.
    bool Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage(const std::string& program);
    // `contentRoot` when set, else the first of ./content and `fallback` that exists.
    std::string ResolveContentRoot(const std::string& fallback) const;
    // "1280x720" into width and height; false on anything else.
    static bool ParseSize(const std::string& text, int& width, int& height);
};
