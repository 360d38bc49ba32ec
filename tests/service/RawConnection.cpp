/*
 * Gives tests a raw TCP socket to the local service, with control over each byte sent and over how
 * long to wait. A failed setup leaves the descriptor at -1, which the other methods check.
 * Received bytes collect in a pending buffer, from which Read cuts one answer at a time, so
 * answers that arrive together are returned by successive calls. ClosedWithin bypasses that buffer
 * and discards what it receives, so read any wanted answers first.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The steady clock is not affected by changes to the system time, so deadlines keep their length.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string RawConnection::Response::Header(const std::string& name) const {
    // The search runs on lower-case copies, but the value is cut from the original, so its case is
    // kept. Offsets match because lower-casing keeps the length.
    std::string lowerHeaders = headers, lowerName = name + ":";
    for (char& c : lowerHeaders)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : lowerName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break ties the match to the start of a line, so asking for "Length" does
    // not find "Content-Length".
    size_t at = lowerHeaders.find("\r\n" + lowerName);
    if (at == std::string::npos) return {};
    at += 2 + lowerName.size();
    size_t end = headers.find("\r\n", at);
    std::string value = headers.substr(at, end - at);
    while (!value.empty() && value.front() == ' ')
        value.erase(0, 1);
    return value;
}

RawConnection::RawConnection(int port, const std::string& fromAddress) {
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) return;
    if (!fromAddress.empty()) {
        sockaddr_in local{};
        // The source port stays 0, so the system picks one and only the address is fixed.
        local.sin_family = AF_INET;
        inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
        if (bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(_fd);
            _fd = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(_fd);
        _fd = -1;
        return;
    }
    int yes = 1;
    // Without this, small writes could be held back and merged, and a test that sends a request in
    // pieces would not control when they leave.
    setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

RawConnection::~RawConnection() {
    if (_fd >= 0) close(_fd);
}

bool RawConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (_fd >= 0 && sent < bytes.size()) {
        // send may accept only part of the bytes, so the loop goes on from there. Success means
        // the system took them all, not that the service read them.
        ssize_t n = send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return _fd >= 0;
}

RawConnection::Response RawConnection::Read(int timeoutMs) {
    Response response;
    const int64_t deadline = NowMs() + timeoutMs;
    char buffer[65536];
    for (;;) {
        size_t end = _pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            // Keeps the line break after the last header, so Header finds an end for that one too.
            std::string head = _pending.substr(0, end + 2);
            response.headers = head;
            std::string length = response.Header("Content-Length");
            size_t size = length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
            // Four bytes of blank-line separator lie between headers and body. With end at 100 and
            // a length of 5, at least 109 bytes must be there. Without a Content-Length the body
            // counts as empty.
            if (_pending.size() >= end + 4 + size) {
                response.body = _pending.substr(end + 4, size);
                _pending.erase(0, end + 4 + size);
                // In "HTTP/1.1 200" the code starts at index 9, after eight characters and a
                // space.
                if (head.rfind("HTTP/1.", 0) == 0 && head.size() > 12) response.status = std::atoi(head.c_str() + 9);
                return response;
            }
        }
        int left = static_cast<int>(deadline - NowMs());
        // Giving up returns status 0 but keeps the pending bytes, so a later Read can complete the
        // answer.
        if (_fd < 0 || left <= 0) return {};
        pollfd p{_fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return {};
        ssize_t n = recv(_fd, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        _pending.append(buffer, static_cast<size_t>(n));
    }
}

bool RawConnection::ClosedWithin(int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    char buffer[4096];
    while (_fd >= 0) {
        // Recomputed on each pass, so a service that trickles data cannot extend the wait.
        int left = static_cast<int>(deadline - NowMs());
        if (left <= 0) return false;
        pollfd p{_fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return false;
        ssize_t n = recv(_fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed. The descriptor is kept, so Connected still returns true.
        if (n <= 0) return true;
    }
    return true;
}

long RawConnection::RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Read again so that the result is the limit in force, even if raising it failed. An unlimited
    // value is returned as 1048576.
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(limit.rlim_cur);
}

double RawConnection::ResidentMb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}
