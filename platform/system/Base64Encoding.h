#pragma once
#include <optional>
#include <string>

// Standard Base64 (RFC 4648, with padding) over raw bytes.
class Base64Encoding {
public:
    static std::string Encode(const std::string& bytes);
    // Nothing on a character outside the alphabet or bad padding; blanks and
    // line breaks are skipped.
    static std::optional<std::string> Decode(const std::string& text);
};
