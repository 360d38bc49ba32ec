/*
 * Runs a service executable as a child process and learns its port from what it prints. Start
 * makes a temporary folder, sends the child's standard output to a file there and polls that file
 * until the listening line is complete. Stop ends the child, waits for it and deletes the folder;
 * the destructor calls it too. _pid is above 0 only while there is a child still to be waited for.
 */
#include "ServiceProcess.h"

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
#include <vector>

#include "platform/system/Guid.h"

extern char** environ;

namespace fs = std::filesystem;

ServiceProcess::~ServiceProcess() {
    Stop();
}

// Overwrites _pid and _folder, so an earlier child must be stopped first.
bool ServiceProcess::Start(const std::string& executable, std::string& error, int port) {
    _folder = (fs::temp_directory_path() / ("skarvo-service-" + Guid::NewGuid())).string();
    fs::create_directories(_folder);
    std::string out = _folder + "/stdout.txt";
    std::string db = _folder + "/service.db";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {executable, "serve",     "--port",     std::to_string(port),
                                     "--bind",   "127.0.0.1", "--database", db};
    // Points into the strings of args, which must not change before the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Passes on the environment without its SKARVO_SERVICE_ variables, so settings of the calling
    // shell do not reach the child.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SKARVO_SERVICE_", 0) != 0) env.emplace_back(*e);
    env.push_back("SKARVO_SERVICE_OUTBOX=" + _folder + "/outbox");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int rc = posix_spawn(&_pid, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        _pid = -1;
        error = "cannot start " + executable;
        return false;
    }
    const std::string marker = "listening on http://127.0.0.1:";
    for (int i = 0; i < 3000; ++i) {
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        size_t at = text.find(marker);
        // The line break shows that the port is written in full; without it a half-written 49152
        // could be read as 491.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            _port = std::stoi(text.substr(at + marker.size()));
            return true;
        }
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            // waitpid has reaped the child, so Stop must not signal this number again.
            _pid = -1;
            error = "the service ended before listening";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reached after 3000 waits of 10 ms, about 30 s. _pid stays set, so Stop still ends the child.
    error = "the service did not start listening";
    return false;
}

// A second call does nothing. _port is kept, so port() still answers afterwards.
void ServiceProcess::Stop() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
    if (!_folder.empty()) {
        // With an error code remove_all reports failures without throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(_folder, ec);
        _folder.clear();
    }
}
