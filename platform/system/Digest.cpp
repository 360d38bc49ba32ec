#include "platform/system/Digest.h"

// The web build has no OpenSSL; its digests come from the page (platform/web).
#ifndef __EMSCRIPTEN__
#include <openssl/evp.h>

namespace {
std::string Compute(const EVP_MD* md, const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives no bytes at all, so no token made from it verifies.
    if (!md || EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), length);
}

// Fetched once: looking an algorithm up on every call takes locks that all
// threads share.
const EVP_MD* Md5Algorithm() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}
const EVP_MD* Sha256Algorithm() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}
}  // namespace

std::string Digest::Md5(const std::string& bytes) {
    return Compute(Md5Algorithm(), bytes);
}
std::string Digest::Sha256(const std::string& bytes) {
    return Compute(Sha256Algorithm(), bytes);
}
#endif

std::string Digest::Md5Hex(const std::string& bytes) {
    return Hex(Md5(bytes));
}
std::string Digest::Sha256Hex(const std::string& bytes) {
    return Hex(Sha256(bytes));
}

std::string Digest::Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
