/*
 * Lets a ByteArray take part in reflection: Load decodes Base64 text into the bytes, Save encodes
 * them again, and FieldTypeInstance hands out the one shared type object.
 */
#include "data/server/ByteArray.h"

#include <nlohmann/json.hpp>

#include "platform/scene/ContentLoader.h"
#include "platform/scene/FieldType.h"
#include "platform/system/Base64Encoding.h"

namespace Ombrix::ServerUtilities {

namespace {
class ByteArrayFieldType final : public FieldType {
public:
    std::string Name() const override { return "bytes"; }
    void Copy(void* dst, const void* src) const override {
        *static_cast<ByteArray*>(dst) = *static_cast<const ByteArray*>(src);
    }
    bool Load(void* field, const Json& value, LoadContext& ctx) const override {
        if (value.is_string()) {
            // The field is assigned after decoding succeeds, so a value that is not a string, or
            // not Base64, fails with its old bytes kept.
            if (auto bytes = Base64Encoding::Decode(value.get<std::string>())) {
                static_cast<ByteArray*>(field)->data.assign(bytes->begin(), bytes->end());
                return true;
            }
        }
        ctx.Fail("expected Base64 text");
        return false;
    }
    void Save(const void* field, Json& out) const override {
        const auto& d = static_cast<const ByteArray*>(field)->data;
        out = Base64Encoding::Encode(std::string(d.begin(), d.end()));
    }
};
}  // namespace

const FieldType& ByteArray::FieldTypeInstance() {
    // A single static instance gives the type one fixed address.
    static const ByteArrayFieldType instance;
    return instance;
}

}  // namespace Ombrix::ServerUtilities
