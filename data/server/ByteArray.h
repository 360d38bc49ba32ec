#pragma once
#include <cstdint>
#include <vector>

class FieldType;

namespace Ombrix::ServerUtilities {

// Raw bytes as a reflected field; content files write them as Base64 text.
struct ByteArray {
    std::vector<uint8_t> data;

    bool operator==(const ByteArray&) const = default;
    static const FieldType& FieldTypeInstance();
};

}  // namespace Ombrix::ServerUtilities
