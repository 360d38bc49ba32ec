/*
 * Turns a Range header into the first byte and length to send, writing both only when it answers
 * Single.
 */
#include "service/ByteRange.h"

#include "platform/system/ReachProbe.h"

#include <cctype>

namespace {

bool ParseNumber(std::string_view text, uint64_t& out) {
    // Eighteen digits stay below 10^18, so the 64-bit sum cannot overflow.
    if (text.empty() || text.size() > 18) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

ByteRange::Kind ByteRange::Parse(std::string_view header, uint64_t size, uint64_t& first, uint64_t& length) {
    constexpr std::string_view unit = "bytes=";
    if (header.size() > 64 || header.size() <= unit.size()) return Kind::Whole;
    SKARVO_REACHED("ByteRange");
    for (size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != unit[i]) return Kind::Whole;
    std::string_view spec = header.substr(unit.size());
    size_t dash = spec.find('-');
    if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return Kind::Whole;
    std::string_view from = spec.substr(0, dash);
    std::string_view to = spec.substr(dash + 1);
    uint64_t a = 0, b = 0;
    if (from.empty()) {
        // The last b bytes.
        if (!ParseNumber(to, b)) return Kind::Whole;
        if (b == 0 || size == 0) return Kind::Unsatisfiable;
        // With 1000 bytes, "-200" gives first 800 and length 200; "-5000" gives the whole file
        // from 0.
        first = b >= size ? 0 : size - b;
        length = size - first;
        return Kind::Single;
    }
    if (!ParseNumber(from, a)) return Kind::Whole;
    if (to.empty()) {
        // On an empty file size - 1 would wrap; b stays 0 and the a >= size test below refuses the
        // range.
        b = size == 0 ? 0 : size - 1;
    } else if (!ParseNumber(to, b) || b < a) {
        return Kind::Whole;
    }
    if (a >= size) return Kind::Unsatisfiable;
    // With 1000 bytes, "900-2000" is cut to end at 999, giving length 100.
    if (b >= size) b = size - 1;
    first = a;
    length = b - a + 1;
    return Kind::Single;
}
