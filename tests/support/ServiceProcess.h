#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The real skarvo-service started on a free loopback port in a throwaway
// folder (its database, outbox and config live there). Shared by the
// service suite and the whole-flow tests.
class ServiceProcess {
public:
    // extraConfig members are merged into the generated config file.
    explicit ServiceProcess(const nlohmann::json& extraConfig = nlohmann::json::object(), std::string folder = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool Start();
    // As Start(); when it fails, `error` holds the end of the service's log.
    bool Start(std::string& error);
    void Stop();
    // SIGKILL: no shutdown at all.
    void Kill();
    int pid() const { return _pid; }
    bool IsRunning();

    int port() const { return _port; }
    std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(_port); }
    const std::string& folder() const { return _folder; }
    // The database file, or the server address when the service keeps its data on a server.
    std::string DatabasePath() const;
    std::string OutboxPath() const { return _folder + "/outbox"; }
    std::string ConfigPath() const { return _folder + "/service.json"; }
    std::string LogPath() const { return _folder + "/service.log"; }
    // The service's log so far (standard error).
    std::string Log() const;

    // When set, each folder gets a database on a server (the same folder,
    // the same database): it returns that database's address.
    static std::function<std::string(const std::string& folder)>& DatabaseServer();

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
