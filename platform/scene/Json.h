#pragma once
#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The one JSON type of the engine's reflection and content files. Ordered, so
// written records keep the declaration order of their fields.
using Json = nlohmann::ordered_json;

// Small non-template accessors, so headers need only the forward declaration.
namespace JsonUtil {
bool IsNull(const Json& j);
bool IsArray(const Json& j);
bool IsObject(const Json& j);
size_t Size(const Json& j);
const Json& At(const Json& j, size_t index);
// Member by name, or nullptr.
const Json* Find(const Json& j, const char* key);
Json& Append(Json& array);   // turns j into an array if needed
Json& Member(Json& object, const char* key);
std::string Dump(const Json& j);
}  // namespace JsonUtil
