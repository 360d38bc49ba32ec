/*
 * Turns the table's texts into typed values and back, and finds variables by key. The TryGet
 * methods parse `value` and write a default when they fail; the plain value getters call them and
 * ignore the result. Lookups go through an index from key to position in `variables`, which is
 * built on first use and dropped after deserialising.
 */
#include "data/text/DVarData.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/system/Culture.h"
#include "platform/system/Log.h"

namespace {
// A text of spaces alone ends with b == e and gives the empty text. isspace needs the unsigned
// char casts for bytes above 127.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// `b` must be lower case, since only `a` is folded. The last check rejects a longer `a`: "trues"
// passes the loop against "true" with n = 4 but has 5 characters.
bool EqualsIgnoreCase(const std::string& a, const char* b) {
    size_t n = 0;
    for (; b[n]; ++n)
        if (n >= a.size() || std::tolower(static_cast<unsigned char>(a[n])) != b[n]) return false;
    return n == a.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // The -1 lets ParseHtmlColor refuse a text before its digits enter any arithmetic.
    return -1;
}

struct NamedColor {
    const char* name;
    Color color;
};
// The colour names the parser knows besides the "#" notation.
const NamedColor kNamedColors[] = {
    {"red", {1, 0, 0, 1}},        {"cyan", {0, 1, 1, 1}},        {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 0.545f, 1}}, {"lightblue", {0.678f, 0.847f, 0.902f, 1}}, {"purple", {0.502f, 0, 0.502f, 1}},
    {"yellow", {1, 1, 0, 1}},     {"lime", {0, 1, 0, 1}},        {"fuchsia", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},      {"silver", {0.753f, 0.753f, 0.753f, 1}}, {"grey", {0.502f, 0.502f, 0.502f, 1}},
    {"black", {0, 0, 0, 1}},      {"orange", {1, 0.647f, 0, 1}}, {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"maroon", {0.502f, 0, 0, 1}}, {"green", {0, 0.502f, 0, 1}}, {"olive", {0.502f, 0.502f, 0, 1}},
    {"navy", {0, 0, 0.502f, 1}},  {"teal", {0, 0.502f, 0.502f, 1}}, {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},    {"gray", {0.502f, 0.502f, 0.502f, 1}}, {"clear", {0, 0, 0, 0}},
};

bool ParseHtmlColor(const std::string& raw, Color& out) {
    std::string text = Trim(raw);
    if (text.empty()) return false;
    if (text[0] != '#') {
        for (const auto& n : kNamedColors)
            if (EqualsIgnoreCase(text, n.name)) {
                out = n.color;
                return true;
            }
        return false;
    }
    std::string hex = text.substr(1);
    for (char c : hex)
        if (HexDigit(c) < 0) return false;
    // The last two digits start at 15, so a six-digit colour gets alpha 15 * 16 + 15 = 255.
    int v[8] = {0, 0, 0, 0, 0, 0, 15, 15};
    if (hex.size() == 3 || hex.size() == 4) {
        // Short forms repeat each digit: #F80 is #FF8800.
        float c[4] = {0, 0, 0, 1};
        // Times 17 repeats a hex digit: 8 gives 136, which is 0x88, and F gives 255, which becomes
        // 1.0. With three digits alpha keeps its 1.
        for (size_t i = 0; i < hex.size(); ++i) c[i] = HexDigit(hex[i]) * 17 / 255.0f;
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    // A lone "#" has no digits and is refused here too.
    if (hex.size() != 6 && hex.size() != 8) return false;
    for (size_t i = 0; i < hex.size(); ++i) v[i] = HexDigit(hex[i]);
    auto byte = [&](int i) { return static_cast<uint8_t>(v[2 * i] * 16 + v[2 * i + 1]); };
    out = Color::FromBytes(byte(0), byte(1), byte(2), byte(3));
    return true;
}

// Values outside 0 to 1 are clamped before the cast, and adding 0.5 rounds to nearest: 0.5 gives
// 127.5 + 0.5 = 128.
uint8_t ToByte(float f) {
    if (f <= 0) return 0;
    if (f >= 1) return 255;
    return static_cast<uint8_t>(f * 255.0f + 0.5f);
}
}  // namespace

bool DVarData::Variable::TryGetBoolValue(bool& out) const {
    std::string t = Trim(value);
    if (EqualsIgnoreCase(t, "true")) {
        out = true;
        return true;
    }
    // Both "false" and unparsable text leave `out` false; the return value tells them apart.
    out = false;
    return EqualsIgnoreCase(t, "false");
}

bool DVarData::Variable::TryGetIntValue(int32_t& out) const {
    std::string t = Trim(value);
    out = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars accepts '-' but not '+', so a plus is skipped by hand. Then "+-5" has to be
    // refused here, or it would be read as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return false;
    }
    int32_t v = 0;
    auto r = std::from_chars(first, last, v);
    // Parsing must reach the end, so "12a" fails although 12 was read; a number outside int32_t
    // fails through r.ec.
    if (t.empty() || r.ec != std::errc() || r.ptr != last) return false;
    out = v;
    return true;
}

bool DVarData::Variable::TryGetFloatValue(float& out) const {
    out = 0;
    float v = 0;
    if (!Culture::TryParseFloat(value, v)) return false;
    out = v;
    return true;
}

bool DVarData::Variable::TryGetColorValue(Color& out) const {
    Color c;
    if (!ParseHtmlColor(value, c)) {
        out = Color::white();
        return false;
    }
    out = c;
    return true;
}

bool DVarData::Variable::BoolValue() const {
    // Set by the call even on failure, so unparsable text reads as false.
    bool v;
    TryGetBoolValue(v);
    return v;
}
int32_t DVarData::Variable::IntValue() const {
    int32_t v;
    TryGetIntValue(v);
    return v;
}
float DVarData::Variable::FloatValue() const {
    float v;
    TryGetFloatValue(v);
    return v;
}
Color DVarData::Variable::ColorValue() const {
    Color v;
    TryGetColorValue(v);
    return v;
}

void DVarData::Variable::SetBoolValue(bool v) { value = v ? "True" : "False"; }
void DVarData::Variable::SetIntValue(int32_t v) { value = std::to_string(v); }
void DVarData::Variable::SetFloatValue(float v) { value = Culture::FormatFloat(v); }
void DVarData::Variable::SetColorValue(const Color& c) {
    // Nine characters and the terminator fit; red 1, green 0.5, blue 0 and alpha 1 give
    // "#FF8000FF".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    value = buffer;
}

std::string DVarData::Variable::ToString() const { return "DVar(" + key + ", " + DVarTypeName(type) + ")"; }

void DVarData::Variable::OnAfterDeserialize() {
    // An empty internal id leaves the key as it was.
    if (!_internalID.empty()) key = _internalID;
}

const char* DVarTypeName(DVarType type) {
    switch (type) {
    case DVarType::Invalid: return "Invalid";
    case DVarType::String: return "String";
    case DVarType::Bool: return "Bool";
    case DVarType::Int: return "Int";
    case DVarType::Float: return "Float";
    case DVarType::Color: return "Color";
    case DVarType::ImageURL: return "ImageURL";
    }
    // Reached by a value outside the enum.
    return "Invalid";
}

void DVarData::Recache() const {
    // Starts from an empty map, replacing any earlier index.
    _cache.emplace();
    for (size_t i = 0; i < variables.size(); ++i) {
        // An authored table has not been through OnAfterDeserialize.
        const Variable& v = variables[i];
        // Makes the same choice as Variable::OnAfterDeserialize without changing the entry.
        const std::string& key = v.internalID().empty() ? v.key : v.internalID();
        // emplace keeps an existing entry, so equal keys at positions 0 and 2 leave 0 in the
        // index.
        if (!_cache->emplace(key, i).second)
            Log::Warning("DVar: key " + key + " is listed twice; the first entry is used");
    }
}

const DVarData::Variable* DVarData::GetVariable(const std::string& key) const {
    if (!_cache) Recache();
    auto it = _cache->find(key);
    // The bounds check treats a position past the end of a list that has since become shorter as a
    // missing key.
    if (it != _cache->end() && it->second < variables.size()) return &variables[it->second];
    Log::Warning("DVar: No value found for key: " + key);
    return nullptr;
}

void DVarData::OnAfterDeserialize() {
    for (auto& v : variables) v.OnAfterDeserialize();
    // Keys and positions may have changed, so the next GetVariable must build the index again.
    _cache.reset();
}
