// Arbitrary bytes sent to the whole service on loopback, as one connection's
// worth of requests (request lines, query strings, headers, bodies, several
// requests kept alive), then the sending side closed. The service is started
// once, seeded with the demo catalogue and serving a static folder. Whatever
// comes back is HTTP; the service keeps answering.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/Log.h"
#include "service/ServiceSettings.h"
#include "service/SkarvoService.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

struct RunningService {
    fs::path root = fs::temp_directory_path() / ("skarvo-http-fuzz-" + std::to_string(getpid()));
    std::unique_ptr<SkarvoService> service;
    std::thread serving;
    int port = -1;

    RunningService() {
        Log::SetEcho(false);
        fs::create_directories(root / "static");
        std::ofstream(root / "static/index.html") << "<!doctype html><title>x</title>";
        ServiceSettings settings = ServiceSettings::Defaults();
        settings.bindAddress = "127.0.0.1";
        settings.port = 0;
        settings.databasePath = (root / "service.db").string();
        settings.outboxPath = (root / "outbox").string();
        settings.staticDir = (root / "static").string();
        settings.threads = 2;
        settings.headerTimeoutSeconds = 1;
        settings.bodyTimeoutSeconds = 1;
        settings.saveLimitPerClient = 0;
        settings.saveLimitPerRecipient = 0;
        service = std::make_unique<SkarvoService>(settings);
        std::string error;
        Check(service->Prepare(error));
        port = service->Bind(error);
        Check(port > 0);
        serving = std::thread([this] { service->Serve(); });
    }
    ~RunningService() {
        service->Stop();
        serving.join();
        service.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    Check(fd >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The fuzzer's timer signal may interrupt the connect; it goes on, and is waited for.
    int failure = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    if (failure == EINTR) {
        pollfd p{fd, POLLOUT, 0};
        while (poll(&p, 1, 1000) < 0 && errno == EINTR) {
        }
        socklen_t length = sizeof failure;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length);
    }
    if (failure != 0) {
        std::fprintf(stderr, "connect to the service: %s\n", std::strerror(failure));
        __builtin_trap();
    }
    return fd;
}

// Everything the service sends until it closes, or until the deadline.
std::string Exchange(int fd, const uint8_t* data, size_t size) {
    for (size_t sent = 0; sent < size;) {
        ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the service may close early, on a bad request
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[16384];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
}

void CloseNow(int fd) {
    // A reset instead of a wait: tens of thousands of connections leave no TIME_WAIT behind.
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RunningService running;
    int fd = Connect(running.port);
    const std::string answer = Exchange(fd, data, size);
    CloseNow(fd);
    Check(answer.empty() || answer.rfind("HTTP/1.", 0) == 0);
    // Still answering after whatever came before.
    fd = Connect(running.port);
    static const char health[] = "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string again = Exchange(fd, reinterpret_cast<const uint8_t*>(health), sizeof health - 1);
    CloseNow(fd);
    Check(again.rfind("HTTP/1.1 200", 0) == 0);
    return 0;
}
