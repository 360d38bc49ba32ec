/*
 * Converts between raw bytes and Base64 text. Encode packs three bytes into four symbols, and
 * EncodeMime cuts that result into lines. Decode reads both forms, because it skips line breaks,
 * and gives nothing at all rather than a partial result when the text is malformed.
 */
#include "platform/system/Base64Encoding.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64Encoding::Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes may remain. One gives two symbols and "==", two give three symbols and "=",
    // so "M" becomes "TQ==".
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Encoding::EncodeMime(const std::string& bytes) {
    std::string flat = Encode(bytes);
    std::string out;
    out.reserve(flat.size() + flat.size() / 76 * 2 + 2);
    // 76 is a multiple of four, so no group is split across lines. The last line ends in CRLF too,
    // and empty input gives empty output.
    for (size_t i = 0; i < flat.size(); i += 76) {
        out.append(flat, i, 76);
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> Base64Encoding::Decode(const std::string& text, bool paddingOptional) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    size_t padding = 0;
    size_t symbols = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = ValueOf(c);
        if (v < 0 || padding > 0) return std::nullopt;  // data after padding
        ++symbols;
        // Old bits are left to fall off the top of the unsigned buffer. At most 12 are still
        // needed: six left over and six new.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Without this check "====" would pass the multiple-of-four test below.
    if (padding > 2) return std::nullopt;
    // Padding that is present must be complete even when it is optional: "TQ" is then accepted,
    // but "TQ=" is refused because it makes three characters.
    if (padding > 0 || !paddingOptional) {
        if ((symbols + padding) % 4 != 0) return std::nullopt;
    } else if (symbols % 4 == 1) {
        return std::nullopt;  // a lone symbol holds no whole byte
    }
    return out;
}
