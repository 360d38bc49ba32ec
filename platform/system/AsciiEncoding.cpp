/*
 * Copies bytes below 0x80 unchanged and replaces each longer sequence, measured by its lead byte,
 * with a single question mark.
 */
#include "platform/system/AsciiEncoding.h"

std::string AsciiEncoding::Encode(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One "?" per code point; a stray continuation byte counts as one.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Stops at the first byte that is not a continuation, so a cut-off sequence swallows
        // nothing after it: E2 82 41 gives "?A".
        size_t step = 1;
        while (step < length && i + step < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + step]) & 0xC0) == 0x80)
            ++step;
        out += '?';
        i += step;
    }
    return out;
}
