#pragma once
#include <string>

// Folds UTF-8 text to 7-bit ASCII: every code point outside ASCII becomes one
// "?", which is what the service's signing side expects.
class AsciiEncoding {
public:
    static std::string Encode(const std::string& utf8);
};
