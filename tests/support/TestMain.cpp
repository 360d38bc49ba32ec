// The main of every test program.
//
// Each run gets a home of its own: HOME and the XDG folders point into a fresh
// temporary folder, removed afterwards, so no test reads or writes the user's
// files or another run's.
//
// Nothing a test starts outlives it: the tests run in a child process, and
// this process, the subreaper of everything below it, ends whatever is still
// running once they are done, also after a crash and also daemons that left
// their parent (a PostgreSQL server). A leftover holding the test's output
// open would otherwise keep ctest waiting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/LeakCheck.h"

namespace {

pid_t g_tests = -1;

void Forward(int signal) {
    if (g_tests > 0) kill(g_tests, signal);
}

std::string MakeHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/skarvo-test-home-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!mkdtemp(path.data())) return std::string();
    return path.data();
}

void UseHome(const std::string& home) {
    setenv("HOME", home.c_str(), 1);
    const char* folders[][2] = {{"XDG_CONFIG_HOME", "/.config"},
                                {"XDG_CACHE_HOME", "/.cache"},
                                {"XDG_DATA_HOME", "/.local/share"},
                                {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& f : folders)
        setenv(f[0], (home + f[1]).c_str(), 1);
}

// The running processes whose parent is this one, with their commands.
std::vector<std::pair<pid_t, std::string>> Children() {
    std::vector<std::pair<pid_t, std::string>> out;
    const pid_t self = getpid();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (command) state ppid ...: the command may hold spaces and parentheses.
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self && state != 'Z')
            out.emplace_back(static_cast<pid_t>(std::stoi(name)), line.substr(open + 1, close - open - 1));
    }
    return out;
}

void ReapAll() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Asks every leftover to stop, then kills what is still there after a grace
// period; their own children come to this process in turn.
void EndLeftovers() {
    using Clock = std::chrono::steady_clock;
    const auto killAfter = Clock::now() + std::chrono::seconds(3);
    std::set<pid_t> asked;
    for (;;) {
        ReapAll();
        const auto left = Children();
        if (left.empty()) return;
        for (const auto& [pid, command] : left) {
            if (asked.insert(pid).second) {
                std::fprintf(stderr, "test main: ending %s (%d), left running by the tests\n", command.c_str(), pid);
                kill(pid, SIGTERM);
            } else if (Clock::now() > killAfter) {
                kill(pid, SIGKILL);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int RunTests(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    LeakCheck::RunNow();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string home = MakeHome();
    if (home.empty()) {
        std::perror("test main: cannot make a temporary home");
        return 1;
    }
    UseHome(home);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    g_tests = fork();
    if (g_tests < 0) {
        std::perror("test main: fork");
        return 1;
    }
    if (g_tests == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::exit(RunTests(argc, argv));
    }
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        signal(s, &Forward);
    int status = 0;
    for (;;) {
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid == g_tests || (pid < 0 && errno != EINTR)) break;
    }
    EndLeftovers();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    if (WIFSIGNALED(status)) {
        // Ends as the tests did, so ctest reports the crash by its name.
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
