/*
 * Draws 16 random bytes from OpenSSL and returns them as hexadecimal text, throwing when the
 * generator fails.
 */
#include "service/SceneId.h"

#include "platform/system/Digest.h"

#include <openssl/rand.h>

#include <stdexcept>

std::string SceneId::Generate()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("random generator failed");
    return Digest::Hex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}
