/*
 * Turns a source and a salt into a text token and checks a given token against it. The text is
 * folded to ASCII, digested by OpenSSL and written as hex or Base64. A failed digest travels on as
 * an empty string, so no separate error path is needed, and the check at the end refuses it.
 */
#include "service/TokenHash.h"

#include "service/Base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

std::string Digest(const EVP_MD* md, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives no token at all, which never verifies.
    if (!md || EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1 || length == 0) return {};
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // The byte is unsigned, so both halves index 0 to 15: 0xAF gives "af".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Fetched once: looking an algorithm up on every request takes locks all
// request threads share.
const EVP_MD* Md5() {
    // A failed fetch stays null for the life of the process; Digest turns it into an empty result.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

const EVP_MD* Sha256Md() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

}  // namespace

std::string TokenHash::AsciiFold(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Skip one whole code point; a stray byte counts as one character.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Only real continuation bytes are skipped, so a cut-off sequence does not swallow the
        // text after it: C3 A9 gives one "?", C3 41 gives "?A".
        size_t step = 1;
        while (step < length && i + step < utf8.size() && (static_cast<unsigned char>(utf8[i + step]) & 0xC0) == 0x80)
            ++step;
        out += '?';
        i += step;
    }
    return out;
}

std::string TokenHash::Md5Hex(const std::string& text) {
    return Hex(Digest(Md5(), AsciiFold(text)));
}

std::string TokenHash::Sha256(const std::string& text, bool base64) {
    std::string digest = Digest(Sha256Md(), AsciiFold(text));
    if (digest.empty()) return {};
    return base64 ? Base64::Encode(digest) : Hex(digest);
}

std::string TokenHash::Make(const std::string& source, const std::string& salt, int method) {
    switch (method) {
        case 0:
            return Md5Hex(source + salt);
        case 1:
            return Sha256(source + salt, false);
        case 2:
            return Sha256(source + salt, true);
        default:
            return {};
    }
}

bool TokenHash::Verify(const std::string& source, const std::string& salt, int method, const std::string& token) {
    std::string expected = Make(source, salt, method);
    // An empty result means an unknown method or a failed digest; refusing it keeps an empty token
    // from matching. CRYPTO_memcmp reads the same length from both sides, so the sizes must agree
    // first.
    if (expected.empty() || expected.size() != token.size()) return false;
    return CRYPTO_memcmp(expected.data(), token.data(), token.size()) == 0;
}
