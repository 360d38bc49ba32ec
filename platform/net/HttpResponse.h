#pragma once
#include <string>

// What an in-process handler answers to a request.
struct HttpResponse {
    long status = 200;
    std::string body;
    std::string error;  // a transport failure instead of an answer (e.g. "Connection refused")

    static HttpResponse Ok(std::string body) { return {200, std::move(body), {}}; }
    static HttpResponse Status(long status, std::string body = {}) { return {status, std::move(body), {}}; }
    static HttpResponse Failure(std::string error) { return {0, {}, std::move(error)}; }
};
