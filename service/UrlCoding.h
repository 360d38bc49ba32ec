#pragma once

#include <string>

// Form-style URL decoding ("+" is a space). The e-mail body arrives escaped
// once more on top of the form encoding.
class UrlCoding {
public:
    // Malformed "%" sequences are kept as they are.
    static std::string Decode(const std::string& text);
};
