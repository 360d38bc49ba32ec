#include "service/SceneId.h"

#include <openssl/rand.h>

#include <stdexcept>

std::string SceneId::Generate()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("random generator failed");
    static const char digits[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}
