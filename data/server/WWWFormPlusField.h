/*
 * Holds a key with a slot for text and one for bytes, where `binary` says which of them counts.
 * The constructors set that flag to suit their argument, and Reflect lists it beside both slots so
 * that the kind travels with the content.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/server/ByteArray.h"
#include "platform/scene/Reflector.h"

namespace Ombrix::ServerUtilities {

// One field of a WWWFormPlus: a text value, or raw bytes when `binary`.
struct WWWFormPlusField {
    std::string key;
    std::string value;
    ByteArray bytes;
    bool binary = false;

    WWWFormPlusField() = default;
    WWWFormPlusField(std::string key_, std::string value_) : key(std::move(key_)), value(std::move(value_)) {}
    WWWFormPlusField(std::string key_, std::vector<uint8_t> bytes_)
        : key(std::move(key_)), bytes{std::move(bytes_)}, binary(true) {}

    void Reflect(Reflector& r) {
        r.Field("key", key);
        r.Field("value", value);
        r.Field("bytes", bytes);
        r.Field("binary", binary);
    }
};

}  // namespace Ombrix::ServerUtilities
