#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

// The real skarvo-service started on a free loopback port in a throwaway
// folder (its database, outbox and config live there).
class ServiceProcess {
public:
    // extraConfig members are merged into the generated config file.
    explicit ServiceProcess(const nlohmann::json& extraConfig = nlohmann::json::object(), std::string folder = {});
    ~ServiceProcess();

    bool Start();
    void Stop();
    // SIGKILL: no shutdown at all.
    void Kill();
    int pid() const { return _pid; }
    bool IsRunning();

    int port() const { return _port; }
    const std::string& folder() const { return _folder; }
    std::string DatabasePath() const { return _folder + "/db/service.db"; }
    std::string OutboxPath() const { return _folder + "/outbox"; }
    std::string ConfigPath() const { return _folder + "/service.json"; }
    std::string LogPath() const { return _folder + "/service.log"; }
    // The service's log so far (standard error).
    std::string Log() const;

    // Runs the executable once with these arguments; exit code.
    static int RunCommand(const std::vector<std::string>& args);
    static std::string MakeTempFolder();

private:
    std::string _folder;
    nlohmann::json _config;
    pid_t _pid = -1;
    int _port = -1;
    bool _ownsFolder = false;
};
