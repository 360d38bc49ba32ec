#pragma once

#include <optional>
#include <string>

// Standard Base64 (RFC 4648 alphabet, "=" padding).
class Base64 {
public:
    static std::string Encode(const std::string& bytes);
    // Line-wrapped form for MIME bodies (76 characters, CRLF).
    static std::string EncodeMime(const std::string& bytes);
    // Whitespace is skipped; anything else outside the alphabet fails.
    static std::optional<std::string> Decode(const std::string& text);
};
