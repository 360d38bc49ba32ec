/*
 * Decides whether a scene text may be stored: first a byte-by-byte UTF-8 check, then a streaming
 * JSON parse that feeds DepthLimit. The parser stops and reports false as soon as a handler event
 * returns false, so the handler needs no more state than a nesting counter and a first-value flag.
 * That state is not reset, which is why a handler serves one parse.
 */
#include "service/SceneDataCheck.h"

#include <nlohmann/json.hpp>

#include "platform/system/ReachProbe.h"

namespace {

// Accepts every document event; refuses nesting beyond the limit.
class DepthLimit : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return First(false); }
    bool boolean(bool) override { return First(false); }
    bool number_integer(number_integer_t) override { return First(false); }
    bool number_unsigned(number_unsigned_t) override { return First(false); }
    bool number_float(number_float_t, const string_t&) override { return First(false); }
    bool string(string_t&) override { return First(false); }
    bool binary(binary_t&) override { return false; }
    // The outermost object is level 1, so 256 nested levels pass and the 257th ends the parse.
    bool start_object(std::size_t) override { return First(true) && ++_depth <= SceneDataCheck::maxDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --_depth >= 0; }
    bool start_array(std::size_t) override { return First(false) && ++_depth <= SceneDataCheck::maxDepth; }
    bool end_array() override { return --_depth >= 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The outermost value must be an object.
    bool First(bool isObject) {
        // Once the outermost value has been seen, values of other kinds pass: {"a":[1]} is
        // accepted, [{}] stops at its array.
        if (_seenFirst) return true;
        _seenFirst = true;
        return isObject;
    }

    int _depth = 0;
    bool _seenFirst = false;
};

}  // namespace

bool SceneDataCheck::IsValidUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned int code;
        // C0 and C1 could start just overlong two-byte forms; they are left out here, so the later
        // test needs no case for length 2.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (n - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Six bits per byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool SceneDataCheck::IsAcceptable(std::string_view text) {
    // NUL is valid UTF-8, hence its own search.
    if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text)) return false;
    SKARVO_REACHED("SceneDataCheck");
    DepthLimit handler;
    // Strict parsing refuses anything after the first value.
    return nlohmann::json::sax_parse(text.begin(), text.end(), &handler, nlohmann::json::input_format_t::json, true);
}
