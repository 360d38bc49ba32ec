#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Json.h"

// One real skarvo window on its own Xvfb display, driven with xdotool: the
// X server is started on a free display (-displayfd), the app with the demo
// room and --dump-room; Dump() asks the running app for the room (SIGUSR1).
// Everything it started is stopped when it goes.
class WindowSession {
public:
    // More for the app: arguments after the session's own (later ones win), and
    // NAME=value for every program started, in place of the defaults of that name.
    struct Options {
        std::vector<std::string> appArgs;
        std::vector<std::string> env;
        // With a service: the country chosen up front; 0 leaves the choice to the user, as on a first run.
        int country = 1;
    };

    WindowSession() = default;
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Empty when Xvfb, xdotool and import are all installed, else what is missing.
    static std::string MissingTools();

    // With a service address set before Start, the app opens with its interface and
    // walks the start-up flow against that service (country 1) instead of the bare demo room.
    void UseService(const std::string& baseAddress) { _service = baseAddress; }
    bool Start(std::string& error, int width = 1280, int height = 720);
    bool Start(std::string& error, const Options& options, int width = 1280, int height = 720);
    void Stop();
    // Ends the app as closing its window does (SIGTERM) and says how it
    // ended: "exit code 0", "signal 11", ...
    std::string CloseApp();

    // The room as the app sees it now; null on failure.
    Json Dump();
    // Dumps until `done` says yes or `seconds` pass; the last one.
    Json DumpUntil(const std::function<bool(const Json&)>& done, int seconds = 60);
    // The same, and the interface has stopped sliding and fading: a press then
    // lands where the dump shows the buttons.
    Json DumpWhenSettled(const std::function<bool(const Json&)>& done, int seconds = 60);
    // One click once the interface has settled, then dumps until `done` says yes
    // and it has settled again, or `seconds` pass; the last dump.
    Json ClickThen(Vector2 at, const std::function<bool(const Json&)>& done, int seconds = 60);
    // What the app has written to its output so far.
    std::string Log() const;
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    bool WaitForLog(const std::string& text, int seconds = 120) const;
    // Runs xdotool with `args` on this display; false when it fails.
    bool Xdo(const std::vector<std::string>& args);
    // Left (1), middle (2) or right (3) button drag in `steps` moves of `stepMs` each, at a human pace.
    bool Drag(Vector2 from, Vector2 to, int button = 1, int steps = 12, int stepMs = 40);
    // The same, with the button still held at the end.
    bool DragAndHold(Vector2 from, Vector2 to, int button = 1, int steps = 12, int stepMs = 40);
    bool Click(Vector2 at);
    // Keys typed as a person does: modifiers down, the key, all up, with short pauses.
    bool Chord(const std::vector<std::string>& modifiers, const std::string& key);
    // The display as RGBA rows top first; also saved under the build tree as `name`.png.
    bool Screenshot(const std::string& name, std::vector<unsigned char>& rgba, int& width, int& height);

    int display() const { return _display; }
    const std::string& folder() const { return _folder; }

private:
    pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd = -1);
    int Run(const std::vector<std::string>& argv);

    pid_t _xvfb = -1;
    pid_t _app = -1;
    int _display = -1;
    std::string _folder;
    std::string _dumpPath;
    std::vector<std::string> _env;
    std::string _service;
};

// Pixels of a Json [x, y] pair.
Vector2 Point(const Json& pair);
// The middle of the shown button in a dump whose object path ends in `suffix`, or null.
Json ButtonAt(const Json& dump, const std::string& suffix);
