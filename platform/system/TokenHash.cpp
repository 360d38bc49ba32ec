/*
 * Builds salted digests of request text and checks tokens against them. Verify recomputes the
 * token through Make and compares. The method numbers in Make, ParseMethod and MethodName must
 * stay in step.
 */
#include "platform/system/TokenHash.h"

#include "platform/system/AsciiEncoding.h"
#include "platform/system/Base64Encoding.h"
#include "platform/system/Digest.h"

namespace {
// Every byte is looked at whatever differs, so the time says nothing about
// how much of a guessed token was right.
bool SameInConstantTime(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // Differing bits are collected with OR, so once set they stay set. volatile keeps each step in
    // place, so the loop is not cut short at the first difference.
    volatile unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

std::string TokenHash::Md5Hex(const std::string& text) {
    return Digest::Md5Hex(AsciiEncoding::Encode(text));
}

std::string TokenHash::Sha256(const std::string& text, bool base64) {
    std::string digest = Digest::Sha256(AsciiEncoding::Encode(text));
    if (digest.empty()) return {};
    return base64 ? Base64Encoding::Encode(digest) : Digest::Hex(digest);
}

// Nothing separates the two parts: "ab" with salt "cd" hashes "abcd", so both ends must join them
// in this order.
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
    // An unknown method makes `expected` empty; without the first test, an empty token would then
    // match.
    return !expected.empty() && SameInConstantTime(expected, token);
}

// Matching is case-sensitive: "sha256" gives -1, for which Make returns empty text.
int TokenHash::ParseMethod(const std::string& text) {
    if (text == "MD5" || text == "0") return 0;
    if (text == "Sha256" || text == "1") return 1;
    if (text == "Sha256Base64" || text == "2") return 2;
    return -1;
}

const char* TokenHash::MethodName(int method) {
    switch (method) {
        case 0:
            return "MD5";
        case 1:
            return "Sha256";
        case 2:
            return "Sha256Base64";
        default:
            return "unknown";
    }
}
