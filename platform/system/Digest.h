#pragma once
#include <string>

// Message digests over raw bytes (held in a std::string).
class Digest {
public:
    static std::string Md5(const std::string& bytes);     // 16 raw bytes
    static std::string Sha256(const std::string& bytes);  // 32 raw bytes
    static std::string Md5Hex(const std::string& bytes);
    static std::string Sha256Hex(const std::string& bytes);
    // Lowercase hexadecimal, two digits per byte.
    static std::string Hex(const std::string& bytes);
};
