#pragma once

#include <atomic>
#include <string>
#include <thread>

// Accepts SMTP sessions on a loopback port and records the commands and
// the messages it was given.
class FakeSmtpServer {
public:
    // dataReplyDelayMs: how long the end of the data waits for its "250".
    explicit FakeSmtpServer(int sessions = 1, int dataReplyDelayMs = 0);
    ~FakeSmtpServer();

    int port() const { return _port; }
    // Waits for the session to end; the transcript of client commands and the DATA text.
    void Join();
    const std::string& commands() const { return _commands; }
    const std::string& message() const { return _message; }
    int messages() const { return _messages; }

private:
    void Serve(int sessions);
    bool Session();

    int _listener = -1;
    int _port = -1;
    std::thread _thread;
    std::string _commands;
    std::string _message;
    std::atomic<int> _messages{0};
    int _dataReplyDelayMs;
};
