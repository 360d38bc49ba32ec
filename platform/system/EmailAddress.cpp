/*
 * Splits an address at its last "@" and checks each half by its own grammar, one decoded code
 * point at a time. IsValid applies the length limits and refuses control characters first, then
 * gives the local part to ValidDotAtom or ValidQuoted and the rest to ValidDomain, which runs
 * ValidLabel on each piece between dots. The walks share DecodeCodePoint, whose zero length for
 * malformed UTF-8 makes the whole address invalid.
 */
#include "platform/system/EmailAddress.h"

#include <cstdint>
#include <cstring>

#include "platform/system/ReachProbe.h"

namespace {

// Decodes one UTF-8 code point at text[i]; 0 length when malformed.
size_t DecodeCodePoint(const std::string& text, size_t i, uint32_t& cp) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length. For C3 A9, C3 >> 5 is 6, so two bytes: 3 from the
    // lead, then (3 << 6) | 0x29 = 0xE9.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by length, this refuses overlong forms: C0 AF would decode to 0x2F, below the
    // two-byte minimum 0x80.
    static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// The non-ASCII ranges the app's pattern allows.
bool IsAllowedWide(uint32_t cp) {
    return (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) || (cp >= 0xFDF0 && cp <= 0xFFEF);
}

bool IsAlnum(uint32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
}

bool IsLetter(uint32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

bool IsAtomChar(uint32_t cp) {
    // strchr also matches the terminating zero, hence the test for cp 0; the bound of 0x80 keeps
    // wide values from being narrowed to a char that matches.
    return IsAlnum(cp) || (cp < 0x80 && std::strchr("!#$%&'*+-/=?^_`{|}~", static_cast<int>(cp)) && cp != 0) ||
           IsAllowedWide(cp);
}

bool ValidDotAtom(const std::string& local) {
    if (local.empty() || local.front() == '.' || local.back() == '.') return false;
    size_t i = 0;
    char previous = 0;
    while (i < local.size()) {
        uint32_t cp = 0;
        size_t length = DecodeCodePoint(local, i, cp);
        if (length == 0) return false;
        if (cp == '.') {
            if (previous == '.') return false;
        } else if (!IsAtomChar(cp)) {
            return false;
        }
        // Only "was it a dot" matters to the next round, so "x" stands for every other character.
        previous = static_cast<char>(cp == '.' ? '.' : 'x');
        i += length;
    }
    return true;
}

bool ValidQuoted(const std::string& local) {
    if (local.size() < 2 || local.front() != '"' || local.back() != '"') return false;
    size_t i = 1;
    const size_t end = local.size() - 1;
    while (i < end) {
        uint32_t cp = 0;
        size_t length = DecodeCodePoint(local, i, cp);
        if (length == 0) return false;
        if (cp == '\\') {
            i += 1;
            // A backslash may not escape the closing quote: in "a\" the escaped position equals
            // end, so the text is refused.
            if (i >= end) return false;
            length = DecodeCodePoint(local, i, cp);
            if (length == 0 || !((cp >= 0x20 && cp <= 0x7E) || IsAllowedWide(cp))) return false;
        } else if (cp == '"' || !((cp >= 0x20 && cp <= 0x7E) || IsAllowedWide(cp))) {
            return false;
        }
        i += length;
    }
    return true;
}

bool ValidLabel(const std::string& label, bool topLevel) {
    if (label.empty() || label.size() > 63) return false;
    size_t i = 0;
    uint32_t first = 0, last = 0;
    bool atStart = true;
    while (i < label.size()) {
        uint32_t cp = 0;
        size_t length = DecodeCodePoint(label, i, cp);
        if (length == 0) return false;
        if (!(IsAlnum(cp) || cp == '-' || cp == '_' || cp == '~' || IsAllowedWide(cp))) return false;
        if (atStart) first = cp;
        atStart = false;
        last = cp;
        i += length;
    }
    auto endOk = [&](uint32_t cp) {
        return topLevel ? (IsLetter(cp) || IsAllowedWide(cp)) : (IsAlnum(cp) || IsAllowedWide(cp));
    };
    return endOk(first) && endOk(last);
}

bool ValidDomain(std::string domain) {
    // One trailing dot is dropped. With two, an empty last label remains and ValidLabel refuses
    // it.
    if (!domain.empty() && domain.back() == '.') domain.pop_back();
    if (domain.empty() || domain.size() > 253) return false;
    size_t labels = 0;
    size_t start = 0;
    while (true) {
        size_t dot = domain.find('.', start);
        bool last = dot == std::string::npos;
        std::string label = domain.substr(start, last ? std::string::npos : dot - start);
        if (!ValidLabel(label, last)) return false;
        ++labels;
        if (last) break;
        start = dot + 1;
    }
    return labels >= 2;
}

}  // namespace

bool EmailAddress::IsValid(const std::string& address) {
    if (address.size() < 5 || address.size() > 254) return false;
    SKARVO_REACHED("EmailAddress");
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return false;
    // Searching from the end lets a quoted local part contain "@" itself. The index equals the
    // local part's length in bytes, so 64 is its limit.
    size_t at = address.rfind('@');
    if (at == std::string::npos || at == 0 || at > 64) return false;
    std::string local = address.substr(0, at);
    std::string domain = address.substr(at + 1);
    bool localOk = local.front() == '"' ? ValidQuoted(local) : ValidDotAtom(local);
    return localOk && ValidDomain(domain);
}
