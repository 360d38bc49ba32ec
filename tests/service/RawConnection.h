#pragma once

#include <string>

// A plain TCP connection to the service for requests no well-behaved client
// sends: partial headers, held-back bodies, odd framing. Optionally from
// another loopback address (127.0.0.2...), which the service counts as
// another client.
class RawConnection {
public:
    struct Response {
        int status = 0;  // 0: no complete answer
        std::string headers;
        std::string body;
        std::string Header(const std::string& name) const;
    };

    RawConnection(int port, const std::string& fromAddress = "");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return _fd >= 0; }
    // False once the service closed or reset the connection.
    bool Send(const std::string& bytes);
    // Reads one answer (Content-Length framing) within timeoutMs.
    Response Read(int timeoutMs);
    // Whether the service closed the connection within timeoutMs.
    bool ClosedWithin(int timeoutMs);

    // Raises this process's descriptor limit to what the system allows; the limit.
    static long RaiseDescriptorLimit();
    // Resident memory of a process in MB.
    static double ResidentMb(int pid);

private:
    int _fd = -1;
    std::string _pending;
};
