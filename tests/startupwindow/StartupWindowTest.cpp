#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "integration/ServiceProcess.h"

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
        ASSERT_TRUE(service.Start(SKARVO_SERVICE_EXE, error)) << error;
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

    void StartApp() {
        int out = ::open((folder / "app.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string base = service.baseAddress();
        app = Spawn({SKARVO_APP, "--content", SKARVO_SOURCE_DIR "/content", "--size", "1280x720"},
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
