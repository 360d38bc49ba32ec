#pragma once
#include <string>

// Random (version 4) identifiers.
class Guid {
public:
    // 36 characters: 32 lowercase hexadecimal digits in groups of 8-4-4-4-12.
    static std::string NewGuid();
};
