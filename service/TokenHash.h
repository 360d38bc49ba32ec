#pragma once

#include <string>

// The request-signing hashes. Texts are folded to ASCII first, every
// non-ASCII character (UTF-8 code point) becoming one "?", as the app does.
class TokenHash {
public:
    static std::string AsciiFold(const std::string& utf8);
    static std::string Md5Hex(const std::string& text);
    static std::string Sha256(const std::string& text, bool base64);

    // token == hash(source + salt) for the given method
    // (0 = MD5, 1 = Sha256 hex, 2 = Sha256Base64); constant-time compare.
    static bool Verify(const std::string& source, const std::string& salt, int method, const std::string& token);
    static std::string Make(const std::string& source, const std::string& salt, int method);
};
