#pragma once
#include <optional>
#include <string>

// Standard Base64 (RFC 4648, with padding) over raw bytes.
class Base64Encoding {
public:
    static std::string Encode(const std::string& bytes);
    // Line-wrapped form for MIME bodies (76 characters a line, CRLF).
    static std::string EncodeMime(const std::string& bytes);
    // Nothing on a character outside the alphabet or bad padding; blanks and
    // line breaks are skipped. With `paddingOptional`, text that simply ends
    // without its "=" is read too (what some senders post).
    static std::optional<std::string> Decode(const std::string& text, bool paddingOptional = false);
};
