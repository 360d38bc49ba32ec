#pragma once

#include <string>
#include <thread>

// Accepts one SMTP session on a loopback port and records the commands
// and the message it was given.
class FakeSmtpServer {
public:
    FakeSmtpServer();
    ~FakeSmtpServer();

    int port() const { return _port; }
    // Waits for the session to end; the transcript of client commands and the DATA text.
    void Join();
    const std::string& commands() const { return _commands; }
    const std::string& message() const { return _message; }

private:
    void Session();

    int _listener = -1;
    int _port = -1;
    std::thread _thread;
    std::string _commands;
    std::string _message;
};
