#pragma once
#include <string>

// The request-signing hashes. Texts are folded to ASCII first (every non-ASCII
// code point becomes one "?"), so both ends hash the same bytes.
class TokenHash {
public:
    static std::string Md5Hex(const std::string& text);
    static std::string Sha256(const std::string& text, bool base64);

    // hash(source + salt) for a method (0 = MD5, 1 = Sha256 hex,
    // 2 = Sha256Base64); empty for an unknown method.
    static std::string Make(const std::string& source, const std::string& salt, int method);
    // token == Make(...), compared in constant time.
    static bool Verify(const std::string& source, const std::string& salt, int method, const std::string& token);

    // "MD5", "Sha256", "Sha256Base64" or 0/1/2; -1 when unknown.
    static int ParseMethod(const std::string& text);
    static const char* MethodName(int method);
};
