/*
 * Thin wrappers that keep the full nlohmann header out of code that includes only Json.h.
 */
#include "platform/scene/Json.h"

#include <nlohmann/json.hpp>

namespace JsonUtil {
bool IsNull(const Json& j) { return j.is_null(); }
bool IsArray(const Json& j) { return j.is_array(); }
bool IsObject(const Json& j) { return j.is_object(); }
size_t Size(const Json& j) { return j.size(); }
const Json& At(const Json& j, size_t index) { return j[index]; }
const Json* Find(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
// Adds a null slot for the caller to fill. The reference is good only until the next append, which
// may move the elements.
Json& Append(Json& array) {
    if (!array.is_array()) array = Json::array();
    array.push_back(nullptr);
    return array.back();
}
Json& Member(Json& object, const char* key) {
    if (!object.is_object()) object = Json::object();
    return object[key];
}
std::string Dump(const Json& j) { return j.dump(); }
}  // namespace JsonUtil
