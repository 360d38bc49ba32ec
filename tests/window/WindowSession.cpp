/*
 * Runs the app on a virtual X server and drives it with real pointer and key events. Start makes a
 * temporary folder, spawns Xvfb, learns its display number and then spawns the app; dumps, input
 * and screenshots work from there until Stop. Dump reads the app's state by sending a signal and
 * parsing the JSON file written in answer, while input goes through short xdotool processes that
 * Run waits for. Spawn builds the environment of all these children, so the display, the service
 * address and a test's own variables must be set before the child that needs them starts.
 */
#include "WindowSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/render/ImageCodec.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Looks for an executable file in the folders of PATH, with a plain default when PATH is unset.
// Empty entries are skipped.
bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

// The end of a child's log, for failure messages: the folder is gone afterwards.
std::string LogTail(const std::string& path, size_t bytes = 2000) {
    // A log that can't be opened gives an empty tail, so the failure message still gets built.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

// Takes a status from WaitFor, which stores -1 when waitpid itself failed and there is no real
// status to decode.
std::string HowItEnded(int status) {
    if (status == -1) return "no longer a child of the test";
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Waits up to `ms` for the child to end; true when it did.
bool WaitFor(pid_t pid, int ms, int* status = nullptr) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    int s = 0;
    for (;;) {
        // WNOHANG makes this return 0 while the child runs. The deadline is checked only
        // afterwards, so a wait of 0 ms still asks once, which Start uses to poll the app.
        pid_t r = waitpid(pid, &s, WNOHANG);
        if (r < 0 && errno == EINTR) continue;
        // An error other than an interruption counts as ended: there is no child left to wait for,
        // and looping on would only use up the time.
        if (r == pid || r < 0) {
            if (status) *status = r < 0 ? -1 : s;
            return true;
        }
        if (Clock::now() >= until) return false;
        Sleep(20);
    }
}

// Asks with SIGTERM, then forces with SIGKILL once the grace is over. WaitFor also reaps the
// child, and the pid becomes -1 so that a later call does nothing.
void End(pid_t& pid, int graceMs) {
    // kill() takes 0 and negative numbers as process groups or as every process it may signal, so
    // such a pid must not get past here.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!WaitFor(pid, graceMs)) {
        kill(pid, SIGKILL);
        WaitFor(pid, 2000);
    }
    pid = -1;
}

}  // namespace

// Gives {-1, -1} for anything but a pair, including the null ButtonAt returns when it finds
// nothing. Callers test for a positive x before they click.
Vector2 Point(const Json& pair) {
    if (!pair.is_array() || pair.size() != 2) return {-1, -1};
    return {pair[0].get<float>(), pair[1].get<float>()};
}

// Finds a button by the end of its path: "Colours/Sage" (12 characters) matches
// "Left/Colours/Sage" (17), compared from position 5. The first match in the object's order wins;
// no match gives null.
Json ButtonAt(const Json& dump, const std::string& suffix) {
    if (!dump.is_object() || !dump.contains("buttons") || !dump["buttons"].is_object()) return Json();
    for (const auto& [path, at] : dump["buttons"].items())
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return at;
    return Json();
}

// Empty when all tools are found, else a list for the skip message such as "Xvfb, import". The
// last is ImageMagick's capture program, which Screenshot runs.
std::string WindowSession::MissingTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing;
}

// Stop may have run already: it then finds no pid above 0 and an empty folder name, and does
// nothing.
WindowSession::~WindowSession() {
    Stop();
}

// Starts a program and returns its pid, or -1. The caller has to wait for the child. Standard
// output goes to stdoutFd when one is given, otherwise to the log in the session's folder.
pid_t WindowSession::Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    std::vector<char*> args;
    // These pointers borrow the strings of argv, which must stay unchanged until the spawn call
    // returns.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore;
    // The desktop's own displays are left out, so a child can't open its window or send its input
    // there.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            envStore.emplace_back(*e);
    if (_display >= 0) envStore.push_back("DISPLAY=:" + std::to_string(_display));
    // The programs keep their settings and caches (the shader cache too) in the session's folder.
    envStore.erase(std::remove_if(envStore.begin(), envStore.end(),
                                  [](const std::string& v) {
                                      // Inherited values go before the new ones are added: with a
                                      // name listed twice, a lookup would usually find the first.
                                      return v.rfind("HOME=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
                                             v.rfind("XDG_CACHE_HOME=", 0) == 0;
                                  }),
                   envStore.end());
    envStore.push_back("HOME=" + _folder);
    envStore.push_back("XDG_CONFIG_HOME=" + _folder + "/config");
    envStore.push_back("XDG_CACHE_HOME=" + _folder + "/cache");
    envStore.push_back("SKARVO_PREFS=" + _folder + "/prefs.json");
    envStore.push_back("SKARVO_CONFIG=" + _folder + "/skarvo.conf");
    // Nothing answers there unless the test started a service: the app must reach no other.
    envStore.push_back("SKARVO_SERVICE_BASE_ADDRESS=" + (_service.empty() ? "http://127.0.0.1:9" : _service));
    if (!_service.empty()) envStore.push_back("SKARVO_TEXT_ADDRESS=" + _service + "/app/getTexts.aspx");
    // A test's variables come last and replace those above, even HOME. The name is cut with its
    // '=' ("HOME=/tmp/x" gives "HOME="), so that a longer name with the same start is not removed;
    // an entry therefore needs its '='.
    for (const std::string& e : _env) {
        const std::string name = e.substr(0, e.find('=') + 1);
        envStore.erase(std::remove_if(envStore.begin(), envStore.end(),
                                      [&name](const std::string& v) { return v.rfind(name, 0) == 0; }),
                       envStore.end());
        envStore.push_back(e);
    }
    // Taken only once envStore is complete, because adding or erasing strings would leave these
    // pointers dangling.
    std::vector<char*> env;
    for (std::string& e : envStore)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is named after the program, without its folder. Log and the messages in Start read
    // skarvo.log, so the app's file name and that name must agree.
    std::string log = _folder + "/" + std::filesystem::path(argv[0]).filename().string() + ".log";
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    // Both streams may open the same file separately, each with its own offset; O_APPEND keeps
    // them from writing over each other.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, 0 meaning success.
    return rc == 0 ? pid : -1;
}

// Runs a program to its end and returns its exit code. A failed spawn, more than 20 seconds or
// death by a signal gives -1, so comparing with 0 covers these cases too.
int WindowSession::Run(const std::vector<std::string>& argv) {
    pid_t pid = Spawn(argv);
    if (pid < 0) return -1;
    int status = 0;
    if (!WaitFor(pid, 20000, &status)) {
        kill(pid, SIGKILL);
        WaitFor(pid, 2000);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WindowSession::Start(std::string& error, int width, int height) {
    return Start(error, Options(), width, height);
}

// On false the folder and any process already started stay until Stop, which the destructor calls
// as well.
bool WindowSession::Start(std::string& error, const Options& options, int width, int height) {
    // Set before the first Spawn, which reads it.
    _env = options.env;
    char pattern[] = "/tmp/skarvo-window-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "no temporary folder";
        return false;
    }
    _folder = pattern;
    _dumpPath = _folder + "/room.json";
    // Where the app files what a person saves (the quote), inside the run's own home.
    std::error_code made;
    std::filesystem::create_directories(_folder + "/Documents", made);

    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    // Xvfb inherits only the write end; the read end closes when the child starts its program.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The server writes its display number to the inherited write end.
    _xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp"});
    // With this copy closed Xvfb holds the write end, so its early exit shows up as end of file
    // below instead of a full wait.
    close(fds[1]);
    if (_xvfb < 0) {
        close(fds[0]);
        error = "cannot start Xvfb";
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto until = Clock::now() + std::chrono::seconds(15);
    // The number may arrive in pieces, so only the newline proves it complete: "1" followed by
    // "2\n" is display 12. The short poll lets the deadline be checked in between.
    while (Clock::now() < until && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 200) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        error = "Xvfb reported no display";
        return false;
    }
    _display = std::atoi(number.c_str());

    std::vector<std::string> app = {
        SKARVO_APP, "--content", std::string(SKARVO_SOURCE_DIR) + "/content",          "--dump-room",
        _dumpPath,  "--size",    std::to_string(width) + "x" + std::to_string(height), "--quality",
        "low"};
    // Without a service the app gets a demo room; a country is passed only along with a service.
    if (_service.empty())
        app.push_back("--demo-room");
    else if (options.country > 0)
        app.insert(app.end(), {"--country", std::to_string(options.country)});
    // Later arguments win: a test's own choices come last.
    app.insert(app.end(), options.appArgs.begin(), options.appArgs.end());
    _app = Spawn(app);
    if (_app < 0) {
        error = "cannot start " SKARVO_APP;
        return false;
    }
    // Once the window shows, the app takes the dump signal; the first dump
    // comes when the room is open and drawn.
    auto deadline = Clock::now() + std::chrono::seconds(180);
    bool shown = false;
    while (Clock::now() < deadline) {
        if (!shown) {
            // xdotool exits with 0 once a window matches. Dump must wait for that, since SIGUSR1
            // ends a process that has not yet set up a handler for it.
            shown = Run({"xdotool", "search", "--name", "^Skarvo$"}) == 0;
            if (!shown) Sleep(100);
        }
        if (shown && !Dump().is_null()) return true;
        int status = 0;
        if (WaitFor(_app, 0, &status)) {
            // WaitFor has reaped the app, so its number may be reused; forgetting it keeps Stop
            // from signalling another process.
            _app = -1;
            error =
                "skarvo ended early (" + HowItEnded(status) + "); its log ends:\n" + LogTail(_folder + "/skarvo.log");
            return false;
        }
    }
    error = "skarvo answered no dump; its log ends:\n" + LogTail(_folder + "/skarvo.log");
    return false;
}

// The app ends first, while its display still exists, and the folder goes last because both
// processes keep files in it. Setting SKARVO_KEEP_WINDOW_FOLDERS leaves the folder for inspection.
void WindowSession::Stop() {
    End(_app, 15000);
    End(_xvfb, 5000);
    if (!_folder.empty() && !std::getenv("SKARVO_KEEP_WINDOW_FOLDERS")) {
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }
    _folder.clear();
}

// Ends only the app and says how. The server and the folder stay, so the log can still be read
// afterwards.
std::string WindowSession::CloseApp() {
    if (_app <= 0) return "not running";
    kill(_app, SIGTERM);
    int status = 0;
    if (!WaitFor(_app, 15000, &status)) {
        End(_app, 0);
        return "still running 15 s after SIGTERM";
    }
    _app = -1;
    return HowItEnded(status);
}

Json WindowSession::Dump() {
    if (_app <= 0) return Json();
    // Removing the old file first means that whatever is read below was written after this call
    // began.
    std::remove(_dumpPath.c_str());
    kill(_app, SIGUSR1);
    // A full-quality frame on a busy software renderer may be under way.
    auto until = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < until) {
        std::ifstream in(_dumpPath);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            // Parsing without exceptions: a file caught half written is discarded and read again
            // 50 ms later.
            Json j = Json::parse(text.str(), nullptr, false);
            if (!j.is_discarded()) return j;
        }
        Sleep(50);
    }
    return Json();
}

// Returns the last dump even when the time ran out, so callers must check the condition again. The
// limit is tested between dumps; a slow one can overrun it.
Json WindowSession::DumpUntil(const std::function<bool(const Json&)>& done, int seconds) {
    Json dump;
    for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
        dump = Dump();
        if (!dump.is_null() && done(dump)) return dump;
        Sleep(300);
    }
    return dump;
}

namespace {
// A dump without "moving" counts as still moving, and a null one as not settled.
bool Settled(const Json& dump) {
    return dump.is_object() && !dump.value("moving", true);
}
}  // namespace

Json WindowSession::DumpWhenSettled(const std::function<bool(const Json&)>& done, int seconds) {
    return DumpUntil([&done](const Json& d) { return Settled(d) && done(d); }, seconds);
}

// Waits for stillness before the click, so that a target does not slide away from under it. If
// that or the click fails, the earlier dump comes back. Both waits may take up to `seconds`.
Json WindowSession::ClickThen(Vector2 at, const std::function<bool(const Json&)>& done, int seconds) {
    Json settled = DumpWhenSettled([](const Json&) { return true; }, seconds);
    if (!Settled(settled) || !Click(at)) return settled;
    return DumpWhenSettled(done, seconds);
}

std::string WindowSession::Log() const {
    std::ifstream in(_folder + "/skarvo.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WindowSession::WaitForLog(const std::string& text, int seconds) const {
    for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
        if (Logged(text)) return true;
        Sleep(200);
    }
    return false;
}

// The X server keeps pointer and button state between xdotool processes, which lets one call press
// and a later one release.
bool WindowSession::Xdo(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv) == 0;
}

namespace {
// Rounds to the nearest pixel for coordinates from 0 up: 12.6 becomes 13.1 and is cut to 13.
std::string Px(float v) {
    return std::to_string(static_cast<int>(v + 0.5f));
}
}  // namespace

bool WindowSession::Drag(Vector2 from, Vector2 to, int button, int steps, int stepMs) {
    if (!DragAndHold(from, to, button, steps, stepMs)) return false;
    Sleep(300);
    return Xdo({"mouseup", std::to_string(button)});
}

// Leaves the button down on success, so a test can look at the state in mid-drag; the release is
// up to the caller.
bool WindowSession::DragAndHold(Vector2 from, Vector2 to, int button, int steps, int stepMs) {
    std::string b = std::to_string(button);
    if (!Xdo({"mousemove", Px(from.x), Px(from.y)})) return false;
    Sleep(150);
    if (!Xdo({"mousedown", b})) return false;
    Sleep(150);
    // Starts at 1 because the pointer is already at `from`, and ends exactly on `to`: 4 steps from
    // x 100 to 200 visit 125, 150, 175 and 200.
    for (int i = 1; i <= steps; ++i) {
        Vector2 p = Vector2::Lerp(from, to, static_cast<float>(i) / steps);
        if (!Xdo({"mousemove", Px(p.x), Px(p.y)})) return false;
        Sleep(stepMs);
    }
    return true;
}

bool WindowSession::Click(Vector2 at) {
    if (!Xdo({"mousemove", Px(at.x), Px(at.y)})) return false;
    Sleep(150);
    if (!Xdo({"mousedown", "1"})) return false;
    Sleep(90);
    return Xdo({"mouseup", "1"});
}

// Modifiers go down in order and come up in reverse around the key: ctrl and shift with z release
// z, then shift, then ctrl.
bool WindowSession::Chord(const std::vector<std::string>& modifiers, const std::string& key) {
    for (const std::string& m : modifiers) {
        if (!Xdo({"keydown", m})) return false;
        Sleep(40);
    }
    if (!Xdo({"keydown", key})) return false;
    Sleep(90);
    if (!Xdo({"keyup", key})) return false;
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        Sleep(40);
        if (!Xdo({"keyup", *it})) return false;
    }
    return true;
}

// Captures the whole virtual screen as RGBA with the top row first. The PNG is kept in the build
// folder, so it outlasts the session.
bool WindowSession::Screenshot(const std::string& name, std::vector<unsigned char>& rgba, int& width, int& height) {
    std::string shots = std::string(SKARVO_BINARY_DIR) + "/tests/window/shots";
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    std::string path = shots + "/" + name + ".png";
    if (Run({"import", "-display", ":" + std::to_string(_display), "-window", "root", path}) != 0) return false;
    std::vector<uint8_t> bottomUp;
    if (!ImageCodec::DecodeFile(path, width, height, bottomUp)) return false;
    // The decoder delivers the bottom row first. Rows are copied in reverse, so that at height 720
    // row 0 comes from row 719 and pixel positions match pointer coordinates.
    rgba.resize(bottomUp.size());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
    return true;
}
