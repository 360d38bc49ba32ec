#pragma once
#include <string>
#include <utility>

#include "platform/scene/FieldType.h"

namespace Ombrix::ServerUtilities {

// Reads the service's JSON answers into plain records by member name (the
// names their Reflect lists). Members the record does not list are skipped;
// missing or null members leave the field's default. Anything else (not
// JSON, not an object, a member of the wrong type) fails with a reason, and
// the caller's record is left untouched.
class JsonRecordReader {
public:
    template <class T>
    static bool Read(const std::string& text, T& out, std::string& error) {
        T fresh;
        if (!ReadInto(text, &fresh, FieldTypeOf<T>(), error)) return false;
        if constexpr (requires { fresh.OnAfterDeserialize(); }) fresh.OnAfterDeserialize();
        out = std::move(fresh);
        return true;
    }

    // `record` must be a fresh record of the type `type` describes; on
    // failure it may be partly written.
    static bool ReadInto(const std::string& text, void* record, const FieldType& type, std::string& error);
};

}  // namespace Ombrix::ServerUtilities
