#pragma once

#include <string>

// Identifiers of stored scenes: 128 random bits from the system's
// cryptographic generator, written as 32 lowercase hexadecimal digits.
class SceneId {
public:
    // Throws std::runtime_error when the generator fails.
    static std::string Generate();
};
