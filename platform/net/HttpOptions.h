#pragma once
#include <cstddef>

// Limits every request gets from its client.
struct HttpOptions {
    long connectTimeoutSeconds = 10;
    long timeoutSeconds = 60;           // whole request
    size_t maxBodyBytes = 8u << 20;     // larger answers fail
    long maxRedirects = 5;
};
