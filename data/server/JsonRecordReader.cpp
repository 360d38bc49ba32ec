/*
 * Turns a JSON answer into the fields of a record in fixed stages: parse, check for an object,
 * find the world, drop nulls, load by field type. The first stage that fails puts its reason in
 * `error` and ends the read. Nulls must go before the load, which would otherwise meet them as
 * values.
 */
#include "data/server/JsonRecordReader.h"

#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/ContentLoader.h"
#include "platform/scene/World.h"
#include "platform/system/JsonText.h"
#include "platform/system/ReachProbe.h"

namespace Ombrix::ServerUtilities {

namespace {
// Null members read as absent, so the field keeps its default. A work list,
// not recursion: the walk's depth costs heap, never stack.
void DropNulls(Json& root) {
    std::vector<Json*> pending{&root};
    while (!pending.empty()) {
        Json& j = *pending.back();
        pending.pop_back();
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end();) {
                if (it->is_null()) {
                    // erase returns the following member, so the iterator is not advanced again.
                    it = j.erase(it);
                } else {
                    pending.push_back(&*it);
                    ++it;
                }
            }
        } else if (j.is_array()) {
            // Only object members are dropped; null array elements stay, which keeps indexes
            // unchanged. {"a":null,"b":[null,{"c":null}]} becomes {"b":[null,{}]}.
            for (auto& e : j)
                pending.push_back(&e);
        }
    }
}
}  // namespace

bool JsonRecordReader::ReadInto(const std::string& text, void* record, const FieldType& type, std::string& error) {
    Json doc;
    std::string reason;
    if (!JsonText::Parse(text, doc, reason)) {
        error = "The answer is " + reason;
        return false;
    }
    if (!doc.is_object()) {
        error = "The answer is not a JSON object";
        return false;
    }
    World* world = World::CurrentOrNull();
    if (!world) {
        error = "No world to read the answer in";
        return false;
    }
    SKARVO_REACHED("JsonRecordReader");
    DropNulls(doc);
    LoadContext ctx(*world, "answer");
    ctx.ignoreUnknownMembers = true;
    // Loading can fail by throwing or by marking the context, so both are checked. Fields written
    // before the failure remain in `record`.
    try {
        type.Load(record, doc, ctx);
    } catch (const std::exception& e) {
        error = std::string("The answer could not be read: ") + e.what();
        return false;
    }
    if (ctx.failed()) {
        // "answer: .language[0].ID: expected ..." -> "language[0].ID: expected ..."
        std::string where = ctx.error();
        if (where.rfind("answer: ", 0) == 0) where.erase(0, 8);
        if (!where.empty() && where[0] == '.') where.erase(0, 1);
        error = "The answer could not be read: " + where;
        return false;
    }
    return true;
}

}  // namespace Ombrix::ServerUtilities
