#include "FakeSmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

void Send(int fd, const std::string& line) {
    std::string text = line + "\r\n";
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// One CRLF-terminated line; empty on close or after ten seconds of silence.
bool ReadLine(int fd, std::string& buffer, std::string& line) {
    while (true) {
        size_t end = buffer.find("\r\n");
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace

FakeSmtpServer::FakeSmtpServer(int sessions, int dataReplyDelayMs) : _dataReplyDelayMs(dataReplyDelayMs) {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(_listener, 4);
    socklen_t length = sizeof address;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _thread = std::thread([this, sessions] { Serve(sessions); });
}

FakeSmtpServer::~FakeSmtpServer() {
    if (_listener >= 0) ::shutdown(_listener, SHUT_RDWR);
    Join();
    if (_listener >= 0) ::close(_listener);
}

void FakeSmtpServer::Join() {
    if (_thread.joinable()) _thread.join();
}

void FakeSmtpServer::Serve(int sessions) {
    for (int i = 0; i < sessions && Session(); ++i) {
    }
}

bool FakeSmtpServer::Session() {
    pollfd p{_listener, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return false;
    int fd = ::accept(_listener, nullptr, nullptr);
    if (fd < 0) return false;
    std::string buffer, line;
    Send(fd, "220 fake.smtp.test ready");
    while (ReadLine(fd, buffer, line)) {
        _commands += line + "\n";
        if (line.rfind("EHLO", 0) == 0) {
            Send(fd, "250-fake.smtp.test");
            Send(fd, "250 8BITMIME");
        } else if (line.rfind("HELO", 0) == 0 || line.rfind("MAIL", 0) == 0 || line.rfind("RCPT", 0) == 0) {
            Send(fd, "250 ok");
        } else if (line == "DATA") {
            Send(fd, "354 go ahead");
            while (ReadLine(fd, buffer, line) && line != ".")
                _message += line + "\r\n";
            if (_dataReplyDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(_dataReplyDelayMs));
            ++_messages;
            Send(fd, "250 queued");
        } else if (line == "QUIT") {
            Send(fd, "221 bye");
            break;
        } else {
            Send(fd, "502 not here");
        }
    }
    ::close(fd);
    return true;
}
