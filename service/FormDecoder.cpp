/*
 * Collects body chunks in one buffer and takes each field out as soon as its terminator has
 * arrived. The content type, read once at construction, selects the url-encoded or the multipart
 * scanner. Both keep their place in two numbers, the first byte not yet taken and how far beyond
 * it was searched, so a chunk may end anywhere, even inside a delimiter. Chunks go in through Feed
 * in order, and Finish must follow, since the last url-encoded field has no terminator. A failure
 * is permanent: later calls return false.
 */
#include "service/FormDecoder.h"

#include "platform/system/ReachProbe.h"
#include "platform/system/UrlEscape.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the inner cast.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of parameter `name` in a header value such as
// `multipart/form-data; boundary="x"`; empty when absent.
std::string Parameter(std::string_view header, std::string_view name) {
    size_t at = 0;
    while ((at = header.find(';', at)) != std::string_view::npos) {
        ++at;
        std::string_view rest = Trim(header.substr(at));
        size_t eq = rest.find('=');
        if (eq == std::string_view::npos) continue;
        // Only the header's side is lowered, so name must be passed in lower case.
        if (Lower(Trim(rest.substr(0, eq))) != name) continue;
        std::string_view value = Trim(rest.substr(eq + 1));
        if (!value.empty() && value.front() == '"') {
            size_t close = value.find('"', 1);
            // For "ab" in quotes, close is 3 and the two characters from index 1 are returned. A
            // missing closing quote counts as an absent parameter.
            return close == std::string_view::npos ? std::string() : std::string(value.substr(1, close - 1));
        }
        return std::string(value.substr(0, value.find(';')));
    }
    return {};
}

}  // namespace

FormDecoder::FormDecoder(std::string_view contentType) {
    std::string type = Lower(Trim(contentType.substr(0, contentType.find(';'))));
    if (type == "application/x-www-form-urlencoded") {
        _kind = Kind::UrlEncoded;
    } else if (type == "multipart/form-data") {
        std::string boundary = Parameter(contentType, "boundary");
        // RFC 2046 bounds a boundary at 70 characters.
        if (!boundary.empty() && boundary.size() <= 70) {
            _kind = Kind::Multipart;
            // The line break belongs to the delimiter, not to the content before it: with boundary
            // x, the content 1 followed by CRLF and --x gives the value 1.
            _delimiter = "\r\n--" + boundary;
            // The first delimiter may open the body without its line break.
            _pending = "\r\n";
        } else {
            _failed = true;
        }
    }
}

// At the limit a new name fails the body, while a name already held is still added.
bool FormDecoder::AddField(std::string name, std::string value) {
    if (_fields.Size() >= maxFields && !_fields.Find(name)) {
        _failed = true;
        return false;
    }
    _fields.Add(std::move(name), std::move(value));
    return true;
}

// Splits at the first '=' before unescaping, so an escaped '&' or '=' stays data. "a=b=c" gives a
// the value "b=c", "a" alone gives it an empty value, and an empty pair, as in "a=1&&b=2", is
// skipped.
bool FormDecoder::TakeUrlPair(std::string_view pair) {
    if (pair.empty()) return true;
    size_t eq = pair.find('=');
    std::string key = UrlEscape::Unescape(std::string(pair.substr(0, eq)));
    std::string value =
        eq == std::string_view::npos ? std::string() : UrlEscape::Unescape(std::string(pair.substr(eq + 1)));
    return AddField(std::move(key), std::move(value));
}

// Erasing moves the bytes behind it, so the scanners call this last, when they no longer use views
// into the buffer.
void FormDecoder::Compact() {
    // Taken bytes are dropped once they outweigh what is still held.
    if (_start > 65536 && _start * 2 > _pending.size()) {
        _pending.erase(0, _start);
        _start = 0;
    }
}

// For "a=1&b" followed by "=2", the first call takes a and leaves _start at 4 and _scanned at 1,
// so the next search begins at the new bytes. The final call takes b.
bool FormDecoder::ScanUrlEncoded(bool final) {
    for (;;) {
        size_t amp = _pending.find('&', _start + _scanned);
        if (amp == std::string::npos) break;
        if (!TakeUrlPair(std::string_view(_pending).substr(_start, amp - _start))) return false;
        _start = amp + 1;
        _scanned = 0;
    }
    _scanned = _pending.size() - _start;
    if (final) {
        if (!TakeUrlPair(std::string_view(_pending).substr(_start))) return false;
        _start = _pending.size();
        _scanned = 0;
    }
    Compact();
    return true;
}

// Alternates between Headers and Content after the first delimiter, until one followed by "--"
// leads to Done. When the next terminator is incomplete, it records how far it looked and waits
// for more.
bool FormDecoder::ScanMultipart(bool final) {
    const std::string_view all(_pending);
    for (;;) {
        if (_part == Part::Done) break;  // an epilogue is ignored
        if (_part == Part::Preamble || _part == Part::Content) {
            // The search steps back this far to find a delimiter split between chunks, or one
            // whose two following bytes were still to come. With boundary x the delimiter has 5
            // bytes and back is 7, so after 100 scanned bytes it resumes at 93.
            const size_t back = _delimiter.size() + 2;
            size_t from = _start + (_scanned > back ? _scanned - back : 0);
            size_t at = all.find(_delimiter, from);
            // After the delimiter: "\r\n" opens a part, "--" ends the body.
            if (at == std::string_view::npos || at + _delimiter.size() + 2 > all.size()) {
                _scanned = all.size() - _start;
                break;
            }
            // Text before the first delimiter and parts without a name are dropped.
            if (_part == Part::Content && _partNamed &&
                !AddField(_partName, std::string(all.substr(_start, at - _start))))
                return false;
            std::string_view after = all.substr(at + _delimiter.size(), 2);
            _start = at + _delimiter.size() + 2;
            _scanned = 0;
            if (after == "--") {
                _part = Part::Done;
            } else if (after == "\r\n") {
                _part = Part::Headers;
                _partName.clear();
                _partNamed = false;
            } else {
                // Transport padding before the line break is not used by any client.
                _failed = true;
                return false;
            }
            continue;
        }
        // Part headers, up to the empty line.
        size_t end = all.find("\r\n\r\n", _start + (_scanned > 3 ? _scanned - 3 : 0));
        if (end == std::string_view::npos) {
            _scanned = all.size() - _start;
            // Checked while the end is still to come, so headers that never end cannot fill the
            // buffer.
            if (_scanned > maxPartHeaderBytes) {
                _failed = true;
                return false;
            }
            break;
        }
        // Headers that arrive whole in one chunk have not passed the check above.
        if (end - _start > maxPartHeaderBytes) {
            _failed = true;
            return false;
        }
        // Keeps the line break of the last header, so the search for eol below succeeds on every
        // line.
        std::string_view headers = all.substr(_start, end + 2 - _start);
        size_t line = 0;
        while (line < headers.size()) {
            size_t eol = headers.find("\r\n", line);
            std::string_view text = headers.substr(line, eol - line);
            line = eol + 2;
            size_t colon = text.find(':');
            if (colon == std::string_view::npos) continue;
            if (Lower(Trim(text.substr(0, colon))) != "content-disposition") continue;
            std::string_view value = text.substr(colon + 1);
            if (Lower(Trim(value.substr(0, value.find(';')))) != "form-data") continue;
            _partName = Parameter(value, "name");
            _partNamed = !_partName.empty();
        }
        _start = end + 4;
        _scanned = 0;
        _part = Part::Content;
    }
    // A body that ends before its closing delimiter was cut short.
    if (final && _part != Part::Done) {
        _failed = true;
        return false;
    }
    Compact();
    return true;
}

void FormDecoder::Reserve(size_t bytes) {
    if (_kind != Kind::Ignored) _pending.reserve(_pending.size() + bytes);
}

bool FormDecoder::Feed(std::string_view chunk) {
    if (_failed) return false;
    if (_kind == Kind::Ignored) return true;
    SKARVO_REACHED("FormDecoder");
    _pending.append(chunk);
    return _kind == Kind::UrlEncoded ? ScanUrlEncoded(false) : ScanMultipart(false);
}

bool FormDecoder::Finish() {
    if (_failed) return false;
    if (_kind == Kind::Ignored) return true;
    bool ok = _kind == Kind::UrlEncoded ? ScanUrlEncoded(true) : ScanMultipart(true);
    _pending.clear();
    _pending.shrink_to_fit();
    // Reset along with the buffer, since PendingBytes subtracts it from the buffer's size and
    // would wrap around.
    _start = 0;
    return ok;
}
