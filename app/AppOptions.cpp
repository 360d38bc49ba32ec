/*
 * Turns command-line arguments into the option fields that AppShell later reads to choose its mode
 * and set up its run. Parse walks the arguments from left to right and writes straight into the
 * object, handing WIDTHxHEIGHT text to ParseSize. It stops at the first argument it cannot accept,
 * with the reason in error; fields set before that point keep their new values. ResolveContentRoot
 * is separate from parsing and reads contentRoot, so it has to run after Parse for --content to
 * count.
 */
#include "app/AppOptions.h"

#include <cstdlib>
#include <filesystem>

#include "ui/StartupState.h"

// Both numbers go into locals first, so width and height keep their old values whenever the result
// is false. "1280x720" splits at index 4 into "1280" and "720"; "1x2x3" fails because its second
// part, "2x3", holds a non-digit.
bool AppOptions::ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    // Refuses a missing separator, a missing width ("x720") and a missing height ("1280x").
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& s, int& out) {
        // The five-digit limit keeps atoi well inside the range of int, and the digits-only test
        // rules out signs, spaces and fractions.
        if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::atoi(s.c_str());
        return out >= 1 && out <= 16384;
    };
    int w = 0, h = 0;
    if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

// A repeated option overwrites its earlier value. Numeric text is checked before it is converted,
// since atoi cannot report an error.
bool AppOptions::Parse(int argc, const char* const* argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference: taking a value advances the loop's own index, so the value is
        // not read again as an option. It tests only that another argument exists; what may stand
        // in it is up to each branch.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            // Only recorded here. Parsing goes on, so a bad argument after --help still makes
            // Parse return false.
            help = true;
        } else if (arg == "--content") {
            if (!value(contentRoot)) return false;
        } else if (arg == "--room") {
            if (!value(scene)) return false;
        } else if (arg == "--scene" || arg == "--scene-file" || arg == "--save-scene") {
            // The reference picks the field that value() fills. The last field is the fallback of
            // the chain, so a name added to the condition above also needs its own case here.
            std::string& target = arg == "--scene" ? sceneID : arg == "--scene-file" ? sceneFile : saveSceneFile;
            if (!value(target)) return false;
            // AppShell takes an empty string in these fields to mean the option was not given, so
            // an empty value would be silently ignored without this check.
            if (target.empty()) {
                error = arg + " needs a value";
                return false;
            }
        } else if (arg == "--screenshot" || arg == "--quote" || arg == "--export-model") {
            std::string& target = arg == "--screenshot" ? screenshotPath : arg == "--quote" ? quotePath : modelPath;
            if (!value(target)) return false;
            // AppShell::Run picks the headless modes by testing these paths for being non-empty.
            if (target.empty()) {
                error = arg + " needs a file name";
                return false;
            }
        } else if (arg == "--size") {
            std::string size;
            if (!value(size)) return false;
            if (!ParseSize(size, width, height)) {
                error = "--size expects WIDTHxHEIGHT, for example 1280x720, not \"" + size + "\"";
                return false;
            }
        } else if (arg == "--dump-room" || arg == "--frame-log") {
            std::string& target = arg == "--dump-room" ? dumpRoomPath : frameLogPath;
            if (!value(target)) return false;
            if (target.empty()) {
                error = arg + " needs a file name";
                return false;
            }
        } else if (arg == "--quality") {
            if (!value(quality)) return false;
            // An empty value is refused as well: an empty quality is the default state, which
            // makes AppShell::ChooseQuality look in the settings.
            if (quality != "low" && quality != "medium" && quality != "high" && quality != "auto") {
                error = "--quality expects low, medium, high or auto, not \"" + quality + "\"";
                return false;
            }
        } else if (arg == "--frames" || arg == "--products") {
            std::string count;
            if (!value(count)) return false;
            // Six digits allow at most 999999, which fits an int. Zero passes and equals the
            // default of both fields: no frame limit, or the demo arrangement as authored.
            if (count.empty() || count.size() > 6 || count.find_first_not_of("0123456789") != std::string::npos) {
                error = arg + " expects a number, not \"" + count + "\"";
                return false;
            }
            (arg == "--frames" ? frames : products) = std::atoi(count.c_str());
        } else if (arg == "--demo-room") {
            demoRoom = true;
        } else if (arg == "--model-with-room") {
            modelWithRoom = true;
        } else if (arg == "--furniture-only") {
            furnitureOnly = true;
        } else if (arg == "--country") {
            std::string id;
            if (!value(id)) return false;
            // Nine digits give at most 999999999, below the int limit of 2147483647. Zero is
            // refused because country 0 stands for no choice on the command line.
            if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos ||
                std::atoi(id.c_str()) < 1) {
                error = "--country expects a country id (a whole number above 0), not \"" + id + "\"";
                return false;
            }
            country = std::atoi(id.c_str());
        } else if (arg == "--after") {
            if (!value(after)) return false;
            // Needed only to test the name. The text stays in after, and AppShell::CaptureDue
            // parses it again on its own.
            StartupState::Step step;
            char* end = nullptr;
            double seconds = std::strtod(after.c_str(), &end);
            // The whole text must be a number: "2.5" leaves end on the terminator and sets 2.5
            // seconds, while "ready" leaves it on the "r" and goes on to the step names. The empty
            // test is needed because strtod gives 0 for "" with end on the terminator too.
            if (!after.empty() && end && *end == '\0' && seconds >= 0 && seconds <= 3600) {
                afterSeconds = static_cast<float>(seconds);
            } else if (after != "ready" && !StartupState::Parse(after, step)) {
                error =
                    "--after expects seconds or one of ready, loading, error, country-selector, dealer-login, "
                    "splash, room; not \"" +
                    after + "\"";
                return false;
            }
        } else if (arg == "--print-markers" || arg == "--ar-source") {
            std::string& target = arg == "--print-markers" ? printMarkersPath : arSource;
            if (!value(target)) return false;
            if (target.empty()) {
                error = arg + " needs a file or device name";
                return false;
            }
        } else if (arg == "--timeout") {
            std::string seconds;
            if (!value(seconds)) return false;
            char* end = nullptr;
            double t = std::strtod(seconds.c_str(), &end);
            // Zero is refused here, unlike for --after, and 3600 is the largest value accepted.
            // "30s" fails because end stops at the "s".
            if (seconds.empty() || !end || *end != '\0' || t <= 0 || t > 3600) {
                error = "--timeout expects seconds, not \"" + seconds + "\"";
                return false;
            }
            timeout = static_cast<float>(t);
        } else {
            // Names are compared whole and there are no positional arguments, so a bare word or
            // "--size=1280x720" ends up here.
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    return true;
}

// The text is kept by hand: a new option in Parse, or a changed default in the struct, has to be
// entered here too.
std::string AppOptions::Usage(const std::string& program) {
    return "usage: " + program +
           " [--content DIR] [--room PATH] [--scene ID | --scene-file FILE] [--save-scene FILE]"
           " [--screenshot FILE [--furniture-only]] [--quote FILE.pdf] [--export-model FILE.glb] [--model-with-room]\n"
           "       [--size WxH] [--frames N] [--products N]\n"
           "       [--demo-room] [--country ID] [--after SECONDS|STEP] [--timeout SECONDS]\n"
           "       [--dump-room FILE] [--frame-log FILE] [--quality low|medium|high|auto]\n"
           "       [--print-markers FILE.png] [--ar-source DEVICE|FILE]\n"
           "  --content DIR       content root (default: ./content)\n"
           "  --room PATH         scene to open, relative to the content root (default: room/room.json)\n"
           "  --scene ID          open the configuration stored by the service under ID\n"
           "  --scene-file FILE   open a scene snapshot file\n"
           "  --save-scene FILE   write the room's snapshot to FILE on exit (Ctrl+S writes it too)\n"
           "  --screenshot FILE   render one frame without a window to FILE (.png or .jpg) and exit\n"
           "  --furniture-only    with --screenshot: only the furniture, on a flat magenta background (#FF00FF)\n"
           "                      without the walls, floor or interface (its silhouette, to compare renderers)\n"
           "  --quote FILE        write a printable quote of the room (PDF) to FILE without a window and exit\n"
           "  --export-model FILE write the room's furniture as a glTF binary (.glb) to FILE without a window\n"
           "                      and exit; its camera has the aspect of --size\n"
           "  --model-with-room   with --export-model: the walls and floor too\n"
           "  --size WxH          window or screenshot size in pixels (default: 1280x720)\n"
           "  --frames N          close the window after N frames\n"
           "  --products N        repeat the demo arrangement until N products stand in the room\n"
           "  --demo-room         open the demo room at once, without the start-up flow\n"
           "  --print-markers F   write a printable sheet of the AR markers to F (.png) and exit\n"
           "  --ar-source SRC     AR camera frames from SRC: a device (0, /dev/video0), a video file or\n"
           "                      an image sequence (frames/%04d.png); the app starts in the AR view\n"
           "  --country ID        start as if country ID had been chosen (a stored choice is kept)\n"
           "  --after X           with --screenshot, --quote or --export-model: capture after X seconds, or\n"
           "                      once the start-up"
           "                      flow reaches step X (ready, loading, error, country-selector,\n"
           "                      dealer-login, splash, room; ready: it waits for the user)\n"
           "  --timeout SECONDS   longest wait for --after (default: 30)\n"
           "  --dump-room FILE    on exit (and on SIGUSR1) write the room as JSON to FILE\n"
           "  --frame-log FILE    write every turn of the window loop to FILE: its time in ms, what it did\n"
           "                      and the start-up step (for measuring start-up smoothness)\n"
           "  --quality NAME      rendering quality: low, medium, high or auto (default: renderQuality of the\n"
           "                      settings file, else auto: low on a software renderer, else high)\n";
}

// An explicit contentRoot is returned without checking that it exists, and so is fallback; only
// ./content is tested.
std::string AppOptions::ResolveContentRoot(const std::string& fallback) const {
    if (!contentRoot.empty()) return contentRoot;
    std::error_code ec;
    // The path is relative to the working directory. With the error_code overload a file system
    // error counts as "not a directory" instead of throwing.
    if (std::filesystem::is_directory("content", ec)) return "content";
    return fallback;
}
