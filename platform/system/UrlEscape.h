#pragma once
#include <string>

// Percent-encoding of text for addresses and url-encoded form bodies.
class UrlEscape {
public:
    // Every byte except the unreserved ones (letters, digits, - . _ ~) as %XX.
    static std::string Escape(const std::string& text);
    // %XX sequences decoded and, when `plusIsSpace`, "+" read as a space; a
    // malformed sequence is kept as it stands.
    static std::string Unescape(const std::string& text, bool plusIsSpace = true);
};
