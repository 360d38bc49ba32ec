/*
 * Runs the service executable as a child process and ties its life to an object. The constructor
 * settles the folder and the config in memory; Start() writes that config to disk, forks, and
 * blocks until the child prints its address, from which the port is taken. The child's standard
 * error is appended to a log file that Log() reads back. Stop(), Kill() and the destructor end the
 * child and reap it.
 */
#include "ServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Programs built without the service still link; their starts fail.
#ifndef SKARVO_SERVICE_EXE
#define SKARVO_SERVICE_EXE ""
#endif

namespace fs = std::filesystem;

std::string ServiceProcess::MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "skarvo-service-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

ServiceProcess::ServiceProcess(const nlohmann::json& extraConfig, std::string folder) : _folder(std::move(folder)) {
    if (_folder.empty()) {
        // Only a folder made here is deleted by the destructor; one passed in outlives the object,
        // so another instance can start on the same data.
        _folder = MakeTempFolder();
        _ownsFolder = true;
    }
    // Port 0 lets the system pick a free one, which Start() later reads back. The caller's members
    // are applied last, so they replace these defaults.
    _config = {{"port", 0}, {"databasePath", "db/service.db"}, {"outboxPath", "outbox"}, {"threads", 2}};
    if (DatabaseServer()) _config["databaseUrl"] = DatabaseServer()(_folder);
    for (auto& [key, value] : extraConfig.items())
        _config[key] = value;
}

std::function<std::string(const std::string&)>& ServiceProcess::DatabaseServer() {
    static std::function<std::string(const std::string&)> server;
    return server;
}

std::string ServiceProcess::DatabasePath() const {
    if (_config.contains("databaseUrl")) return _config["databaseUrl"].get<std::string>();
    return _folder + "/db/service.db";
}

ServiceProcess::~ServiceProcess() {
    Stop();
    if (_ownsFolder && !_folder.empty()) {
        std::error_code ec;
        fs::remove_all(_folder, ec);
    }
}

bool ServiceProcess::Start() {
    {
        // The inner block closes the file, and so flushes it, before the child can read it.
        std::ofstream config(ConfigPath());
        config << _config.dump(2);
    }
    int out[2];
    if (pipe(out) != 0) return false;
    const std::string log = LogPath();
    _pid = fork();
    if (_pid == 0) {
        // The log goes to a file: a full pipe would stall the service.
        int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out[1], 1);
        dup2(err, 2);
        close(out[0]);
        execl(SKARVO_SERVICE_EXE, SKARVO_SERVICE_EXE, "serve", "--config", ConfigPath().c_str(), nullptr);
        _exit(127);
    }
    // Without this the parent would hold the write end open itself, and read would never report
    // the end when the child dies early.
    close(out[1]);
    // The service prints its address once it accepts connections.
    std::string line;
    char buffer[512];
    while (line.find('\n') == std::string::npos) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    // The scheme has a colon too, so the port is what follows the last one; atoi stops at the line
    // break.
    auto colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
        Stop();
        return false;
    }
    _port = std::atoi(line.c_str() + colon + 1);
    return _port > 0;
}

bool ServiceProcess::Start(std::string& error) {
    if (Start()) return true;
    std::string log = Log();
    error = "the service did not start listening: " + (log.size() > 2000 ? log.substr(log.size() - 2000) : log);
    return false;
}

std::string ServiceProcess::Log() const {
    std::ifstream in(LogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ServiceProcess::IsRunning() {
    if (_pid <= 0) return false;
    int status = 0;
    return waitpid(_pid, &status, WNOHANG) == 0;
}

void ServiceProcess::Stop() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        // Clearing the pid after the wait makes a second call, such as the destructor's, do
        // nothing.
        _pid = -1;
    }
}

void ServiceProcess::Kill() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
}

int ServiceProcess::RunCommand(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(SKARVO_SERVICE_EXE));
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execv(SKARVO_SERVICE_EXE, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An executable that cannot be run gives 127 from the child's _exit; a child ended by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
