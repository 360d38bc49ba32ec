/*
 * Keeps form fields in a vector in the order they were first added and turns them into log text or
 * an HttpForm. Find is the linear search behind lookups and additions; an added key that already
 * exists is changed where it stands, which keeps keys unique and the order stable. A field counts
 * as text or as bytes, and a write switches it to its new kind and empties the other slot.
 */
#include "data/server/WWWFormPlus.h"

#include "platform/net/HttpForm.h"
#include "platform/scene/FieldType.h"
#include "platform/system/Log.h"

namespace Ombrix::ServerUtilities {

namespace {
constexpr size_t kShownCharacters = 1000;

// Values of `limit` characters (code points) or more are cut to `limit`.
bool CutLongValue(const std::string& text, size_t limit, std::string& out) {
    size_t seen = 0, end = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes (10xxxxxx) belong to the character before them, so they are not
        // counted and a cut never splits a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With limit 3, "abcd" has seen == 3 at 'd', so end becomes 3 and "abc" is kept.
        if (seen == limit) {
            end = i;
            break;
        }
        ++seen;
    }
    out = text.substr(0, end);
    return seen >= limit;
}

void LogMissing(const std::string& key) { Log::Error("ERROR: Key \"" + key + "\" not found!"); }
}  // namespace

WWWFormPlusField* WWWFormPlus::Find(const std::string& key) {
    for (auto& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

const WWWFormPlusField* WWWFormPlus::Find(const std::string& key) const {
    for (auto& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

void WWWFormPlus::AddField(const std::string& key, const std::string& value) {
    if (Contains(key))
        SetValue(key, value);
    else
        fields.emplace_back(key, value);
}

void WWWFormPlus::AddField(const std::string& key, const char* value) {
    if (!value) {
        Log::Warning("Null value added to field " + key);
        return;
    }
    // The explicit std::string selects the text overload; passing the pointer on would call this
    // method again.
    AddField(key, std::string(value));
}

void WWWFormPlus::AddField(const std::string& key, int32_t value) { AddField(key, std::to_string(value)); }

void WWWFormPlus::AddBinaryField(const std::string& key, const std::vector<uint8_t>& value) {
    if (WWWFormPlusField* f = Find(key)) {
        f->bytes.data = value;
        f->binary = true;
        // With the old text gone, GetValue gives the empty text for a field that is now binary,
        // without an error line.
        f->value.clear();
    } else {
        fields.emplace_back(key, value);
    }
}

void WWWFormPlus::SetValue(const std::string& key, const std::string& value) {
    if (WWWFormPlusField* f = Find(key)) {
        f->value = value;
        // A text value makes it a text field again; stale bytes are never sent.
        f->binary = false;
        f->bytes.data.clear();
    }
}

void WWWFormPlus::Remove(const std::string& key) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].key == key) {
            // Erasing shifts the later fields down, so the loop stops here; unique keys mean there
            // is no second match.
            fields.erase(fields.begin() + static_cast<long>(i));
            return;
        }
}

bool WWWFormPlus::Contains(const std::string& key) const { return Find(key) != nullptr; }

std::string WWWFormPlus::GetValue(const std::string& key, bool silenceError) const {
    if (const WWWFormPlusField* f = Find(key)) return f->value;
    if (!silenceError) LogMissing(key);
    return {};
}

const std::vector<uint8_t>* WWWFormPlus::GetBytes(const std::string& key, bool silenceError) const {
    // The pointer leads into this form's own list, so adding or removing fields can invalidate it.
    if (const WWWFormPlusField* f = Find(key)) return f->binary ? &f->bytes.data : nullptr;
    if (!silenceError) LogMissing(key);
    return nullptr;
}

std::string WWWFormPlus::ToString() const {
    std::string out = "WWWFormPlus:";
    for (const auto& f : fields) {
        std::string shown;
        if (f.binary) {
            shown = "byte[] " + std::to_string(f.bytes.data.size());
        } else if (CutLongValue(f.value, kShownCharacters, shown)) {
            shown += "... (Too Long)";
        }
        out += "\n[" + f.key + "] \"" + shown + "\"";
    }
    return out;
}

HttpForm WWWFormPlus::ToHttpForm() const {
    HttpForm form;
    for (const auto& f : fields) {
        if (f.binary)
            form.AddBinaryData(f.key, f.bytes.data);
        else
            form.AddField(f.key, f.value);
    }
    return form;
}

}  // namespace Ombrix::ServerUtilities
