#pragma once
#include <sys/types.h>

#include <string>

// The reference service as a child process on a free loopback port, with a
// throwaway database and outbox in a temporary folder.
class ServiceProcess {
public:
    ServiceProcess() = default;
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts `executable` and waits for its "listening on" line; port 0 takes a free one.
    bool Start(const std::string& executable, std::string& error, int port = 0);
    void Stop();

    int port() const { return _port; }
    std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Where the service writes the mails it sends.
    std::string outbox() const { return _folder + "/outbox"; }

private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _folder;
};
