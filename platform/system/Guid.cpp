/*
 * Draws 16 random bytes, stamps the version and variant bits over them and prints them as
 * hexadecimal. The system generator is asked first, and std::random_device fills in when it fails.
 */
#include "platform/system/Guid.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>  // getentropy: the browser's crypto.getRandomValues
#else
#include <openssl/rand.h>
#endif

#include <random>

namespace {
bool SystemRandom(unsigned char* bytes, size_t size) {
#ifdef __EMSCRIPTEN__
    return getentropy(bytes, size) == 0;
#else
    return RAND_bytes(bytes, static_cast<int>(size)) == 1;
#endif
}
}  // namespace

std::string Guid::NewGuid() {
    unsigned char b[16];
    if (!SystemRandom(b, sizeof b)) {
        // The system generator is unavailable; these ids are not secrets.
        std::random_device rd;
        for (auto& x : b)
            x = static_cast<unsigned char>(rd());
    }
    // Only the high half is fixed: 0xAB becomes 0x4B, so the third group starts with 4.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    // The top two bits become 10, so 0xFF turns into 0xBF and the fourth group starts with 8, 9, a
    // or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}
