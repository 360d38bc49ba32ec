#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/render/ImageCodec.h"
#include "support/ServiceProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the authored buttons sit in a 1280x720 window at 96 dpi (window
// pixels from the top-left): the second country button, the confirmation's
// Confirm button and the splash's Start button.
constexpr int kSecondCountry[] = {768, 217};
constexpr int kConfirm[] = {640, 384};
constexpr int kSplashStart[] = {808, 558};

bool Installed(const char* tool) {
    std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// An X server on a free display, the service and the app in its own config folder.
class StartupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        folder = fs::temp_directory_path() / ("skarvo-startup-window-" + std::to_string(::getpid()));
        fs::create_directories(folder / "config");
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        ASSERT_TRUE(StartX(error)) << error;
    }
    void TearDown() override {
        for (pid_t* pid : {&app, &xvfb})
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                waitpid(*pid, nullptr, 0);
                *pid = -1;
            }
        service.Stop();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int out) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (out >= 0) {
            posix_spawn_file_actions_adddup2(&actions, out, 1);
            posix_spawn_file_actions_adddup2(&actions, out, 2);
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("SKARVO_PREFS=", 0) != 0) env.push_back(v);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> argv, envp;
        for (auto& a : const_cast<std::vector<std::string>&>(args))
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    bool StartX(std::string& error) {
        int fds[2];
        if (pipe(fds) != 0) return error = "no pipe", false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> args = {
            "Xvfb",      "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-dpi", "96",
            "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) return close(fds[0]), error = "cannot start Xvfb", false;
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) return error = "Xvfb named no display", false;
        display = ":" + number;
        return true;
    }

    void StartApp(std::vector<std::string> extra = {}) {
        int out = ::open((folder / "app.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string base = service.baseAddress();
        std::vector<std::string> args = {SKARVO_APP, "--content", SKARVO_SOURCE_DIR "/content", "--size", "1280x720"};
        args.insert(args.end(), extra.begin(), extra.end());
        app = Spawn(args,
                    {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + (folder / "config").string(),
                     "SKARVO_SERVICE_BASE_ADDRESS=" + base, "SKARVO_TEXT_ADDRESS=" + base + "/app/getTexts.aspx"},
                    out);
        close(out);
        ASSERT_GT(app, 0);
    }
    std::string AppLog() {
        std::ifstream in(folder / "app.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Waits for the app to report that step of the start-up flow.
    bool WaitForStep(const std::string& step, int seconds = 90) {
        std::string marker = "start-up step \"" + step + "\"";
        for (auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
            if (AppLog().find(marker) != std::string::npos) {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));  // fades finish
                return true;
            }
            if (waitpid(app, nullptr, WNOHANG) == app) {
                app = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // A press and release at a person's pace, as the X server delivers them.
    bool Click(const int (&at)[2]) {
        auto xdo = [this](std::vector<std::string> args) {
            args.insert(args.begin(), "xdotool");
            pid_t pid = Spawn(args, {"DISPLAY=" + display}, -1);
            int status = -1;
            if (pid > 0) waitpid(pid, &status, 0);
            return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        };
        bool ok = xdo({"mousemove", std::to_string(at[0]), std::to_string(at[1])});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ok = ok && xdo({"mousedown", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        ok = ok && xdo({"mouseup", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return ok;
    }

    bool Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        pid_t pid = Spawn(args, {"DISPLAY=" + display}, -1);
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Press, a move in small steps at a person's pace, release.
    bool Drag(const int (&from)[2], const int (&to)[2]) {
        bool ok = Xdo({"mousemove", std::to_string(from[0]), std::to_string(from[1])});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ok = ok && Xdo({"mousedown", "1"});
        // Software-rendered frames are slow on a loaded machine: the press must be seen where it began.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        for (int i = 1; ok && i <= 12; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ok = Xdo({"mousemove", std::to_string(from[0] + (to[0] - from[0]) * i / 12),
                      std::to_string(from[1] + (to[1] - from[1]) * i / 12)});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // the product follows to the end
        ok = ok && Xdo({"mouseup", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return ok;
    }
    // A press held long enough for a slow frame to see it.
    bool SlowClick(const int (&at)[2]) {
        bool ok = Xdo({"mousemove", std::to_string(at[0]), std::to_string(at[1])});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ok = ok && Xdo({"mousedown", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        return ok && Xdo({"mouseup", "1"});
    }
    // The X screen as RGBA rows from the top, through ImageMagick's import.
    bool Screenshot(const std::string& name, std::vector<uint8_t>& rgba) {
        const std::string path = (folder / (name + ".png")).string();
        pid_t pid = Spawn({"import", "-window", "root", "-display", display, path}, {"DISPLAY=" + display}, -1);
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        int w = 0, h = 0;
        if (!ImageCodec::DecodeFile(path, w, h, rgba) || w != 1280 || h != 720) return false;
        std::error_code ec;
        fs::copy_file(path, fs::path(SKARVO_BINARY_DIR) / ("window-" + name + ".png"),
                      fs::copy_options::overwrite_existing, ec);  // kept for a look
        return true;
    }
    // The room as the app sees it, written on request (SIGUSR1) to the --dump-room file.
    bool DumpRoom(const fs::path& file, nlohmann::json& out) {
        std::error_code ec;
        fs::remove(file, ec);
        kill(app, SIGUSR1);
        for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!fs::exists(file)) continue;
            std::ifstream in(file);
            out = nlohmann::json::parse(in, nullptr, false);
            return !out.is_discarded();
        }
        return false;
    }
    // Mean brightness of a window rectangle (pixels from the top-left).
    static double Brightness(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                size_t i = (static_cast<size_t>(719 - y) * 1280 + x) * 4;  // decoded rows run bottom-up
                sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
            }
        return sum / ((x1 - x0) * (y1 - y0));
    }
    static double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1,
                             int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    size_t i = (static_cast<size_t>(719 - y) * 1280 + x) * 4 + c;
                    sum += std::abs(a[i] - b[i]);
                }
        return sum / ((x1 - x0) * (y1 - y0) * 3.0);
    }

    fs::path folder;
    ServiceProcess service;
    std::string display;
    pid_t xvfb = -1;
    pid_t app = -1;
};

TEST_F(StartupWindowTest, FirstRunCountryChoiceWithRealInput) {
    StartApp();
    ASSERT_TRUE(WaitForStep("country-selector")) << AppLog();
    ASSERT_TRUE(Click(kSecondCountry));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // texts of the chosen language
    ASSERT_TRUE(Click(kConfirm));
    ASSERT_TRUE(WaitForStep("splash")) << AppLog();

    std::ifstream in(folder / "config" / "skarvo" / "settings.json");
    nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(stored.value("skarvo_countryID", 0), 2) << stored.dump();

    ASSERT_TRUE(Click(kSplashStart));
    EXPECT_TRUE(WaitForStep("room", 20)) << AppLog();
}

}  // namespace

namespace {

// Where the left menu and the room are in a 1280x720 window at 96 dpi
// (window pixels from the top-left): the floor modules' heading, the third
// tile below it once open (the 70 cm module), a free spot on the floor, and
// the inspector's card once open.
constexpr int kFloorModules[] = {140, 178};
constexpr int kThirdTile[] = {72, 438};
constexpr int kDrop[] = {700, 300};
constexpr int kCard[] = {980, 500, 1250, 680};

bool AppOffers(const std::string& option) {
    std::string command = std::string(SKARVO_APP) + " --help 2>&1 | grep -q -- " + option;
    return std::system(command.c_str()) == 0;
}

TEST_F(StartupWindowTest, TileDraggedIntoTheRoomAndClickedOpensTheInspector) {
    if (!Installed("import")) GTEST_SKIP() << "ImageMagick's import is not installed";
    fs::create_directories(folder / "config" / "skarvo");
    std::ofstream(folder / "config" / "skarvo" / "settings.json") << R"({"skarvo_countryID": 1})";
    const fs::path dump = folder / "room.json";
    std::vector<std::string> extra = {"--dump-room", dump.string()};
    // The pictures are compared pixel by pixel: every frame at full quality, none of the
    // cheaper ones a slow renderer draws while things move.
    if (AppOffers("--quality")) extra.insert(extra.end(), {"--quality", "high"});
    StartApp(extra);
    ASSERT_TRUE(WaitForStep("splash")) << AppLog();
    ASSERT_TRUE(Click(kSplashStart));
    ASSERT_TRUE(WaitForStep("room", 20)) << AppLog();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    nlohmann::json before, after, closed;
    ASSERT_TRUE(DumpRoom(dump, before)) << AppLog();
    EXPECT_TRUE(before["selection"].is_null()) << before.dump();
    std::vector<uint8_t> room, empty, placed, inspected, left;
    ASSERT_TRUE(Screenshot("room", room));
    // The category's tiles show below its heading (a press the loaded machine missed is made again).
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        ASSERT_TRUE(SlowClick(kFloorModules));
        for (auto until = Clock::now() + std::chrono::seconds(20); !open && Clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ASSERT_TRUE(Screenshot("menu-open", empty));
            open = Difference(room, empty, 12, 364, 132, 512) > 5.0;
        }
    }
    ASSERT_TRUE(open) << AppLog();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // fade finished
    ASSERT_TRUE(Screenshot("menu-open", empty));
    // The module stands in the room (it slides back against the wall): the middle of what changed.
    long sumX = 0, sumY = 0, count = 0;
    for (int attempt = 0; attempt < 3 && count <= 800; ++attempt) {
        ASSERT_TRUE(Drag(kThirdTile, kDrop));
        for (auto until = Clock::now() + std::chrono::seconds(20); count <= 800 && Clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_TRUE(Screenshot("module-placed", placed));
            sumX = sumY = count = 0;
            for (int y = 60; y < 700; ++y)
                for (int x = 300; x < 940; ++x)
                    if (Difference(empty, placed, x, y, x + 1, y + 1) > 20) sumX += x, sumY += y, ++count;
        }
    }
    ASSERT_GT(count, 800) << "no module on screen\n" << AppLog();
    const int module[] = {static_cast<int>(sumX / count), static_cast<int>(sumY / count)};

    // The inspector's white card fades in over the right of the room. A loaded machine may draw a
    // frame only every second or so and miss a quick press: clicking the same product again is harmless.
    auto inspect = [&] {
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            if (!SlowClick(module)) return false;
            for (auto until = Clock::now() + std::chrono::seconds(20); !shown && Clock::now() < until;) {
                if (!Screenshot("inspector-open", inspected)) return false;
                shown = Brightness(inspected, kCard[0], kCard[1], kCard[2], kCard[3]) > 245.0;
                if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        return shown;
    };
    EXPECT_TRUE(inspect());
    EXPECT_GT(Difference(placed, inspected, kCard[0], kCard[1], kCard[2], kCard[3]), 10.0);

    // One more 70 cm module, on the floor against the wall behind the drop, selected, and on the bill.
    ASSERT_TRUE(DumpRoom(dump, after)) << AppLog();
    auto modules = [](const nlohmann::json& r) {
        int n = 0;
        for (const auto& p : r["products"])
            n += p.value("key", "") == "FLOOR_MODULE_70";
        return n;
    };
    auto billed = [](const nlohmann::json& r) {
        int n = 0;
        for (const auto& line : r["bill"])
            n += line.value("count", 0);
        return n;
    };
    EXPECT_EQ(modules(after), modules(before) + 1) << after.dump();
    EXPECT_GT(billed(after), billed(before)) << after.dump();
    ASSERT_TRUE(after["selection"].is_number_integer()) << after.dump();
    const nlohmann::json& chosen = after["products"].at(after["selection"].get<size_t>());
    EXPECT_EQ(chosen.value("key", ""), "FLOOR_MODULE_70") << chosen.dump();
    EXPECT_EQ(chosen.value("surface", ""), "BackWall") << chosen.dump();
    EXPECT_TRUE(chosen["carrier"].is_null()) << chosen.dump();
    EXPECT_LT(chosen["position"][1].get<double>(), 0.2) << chosen.dump();

    // Escape from the keyboard closes the inspector and lets the selection go.
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    bool gone = false;
    for (auto until = Clock::now() + std::chrono::seconds(20); !gone && Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(Screenshot("inspector-closed", left));
        gone = Difference(placed, left, kCard[0], kCard[1], kCard[2], kCard[3]) < 3.0;
    }
    EXPECT_TRUE(gone);
    ASSERT_TRUE(DumpRoom(dump, closed)) << AppLog();
    EXPECT_TRUE(closed["selection"].is_null()) << closed.dump();
    EXPECT_EQ(modules(closed), modules(after));

    // Ctrl+Delete from the keyboard removes the inspected module, and Ctrl+Z brings it back.
    ASSERT_TRUE(inspect());
    nlohmann::json removed, back;
    auto waitFor = [&](nlohmann::json& room, int count) {
        for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            if (!DumpRoom(dump, room)) return false;
            if (modules(room) == count) return true;
        }
        return false;
    };
    ASSERT_TRUE(Xdo({"key", "ctrl+Delete"}));
    EXPECT_TRUE(waitFor(removed, modules(before))) << removed.dump();
    EXPECT_TRUE(removed["selection"].is_null()) << removed.dump();
    ASSERT_TRUE(Xdo({"key", "ctrl+z"}));
    EXPECT_TRUE(waitFor(back, modules(after))) << back.dump();
}

}  // namespace
