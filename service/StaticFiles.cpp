/*
 * Maps a request target to a regular file below one root folder and builds the HTTP answer for it.
 * Serve drives the rest: Open decodes and resolves the target and returns an open descriptor, then
 * the validator, the range and the accepted encodings decide between a 304, a 416, a compressed
 * form and the plain file. The descriptor is either closed on the way or handed over in the
 * answer. Resolutions are remembered per thread without a lock, while the gzip cache is shared
 * between threads and guarded by _mutex.
 */
#include "service/StaticFiles.h"

#include "service/ByteRange.h"

#include <zlib.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/ReachProbe.h"

namespace {

// How long a resolved path is trusted, and how many are kept per thread.
constexpr int64_t resolutionMs = 1000;
constexpr size_t maxResolutions = 4096;

// The steady clock keeps a change of the system time from stretching or cutting short a remembered
// resolution.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Gives -1 for anything but a hex digit, which DecodePath turns into a refusal.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Control bytes include NUL, which would end the path early once it is passed on as a C string.
bool IsForbiddenByte(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '\\';
}

// Follows links and removes dot segments. Empty on failure, such as a missing file, and Resolve
// and Open carry that empty string on as "not found".
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// One test covers "." and ".." as well as hidden names: "/a/.git/x" is caught at ".git". Empty
// segments, as before the leading slash, are skipped.
bool HasDotSegment(std::string_view relative) {
    size_t at = 0;
    while (at < relative.size()) {
        size_t slash = relative.find('/', at);
        std::string_view segment = relative.substr(at, slash == std::string_view::npos ? slash : slash - at);
        if (!segment.empty() && segment.front() == '.') return true;
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    return false;
}

// Holds the whole file and its compressed form in memory, so the caller limits the size first.
// Null on any failure.
std::shared_ptr<const std::string> Compress(int fd, uint64_t size) {
    std::string input(size, '\0');
    uint64_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's offset alone, so the same descriptor can still be sent
        // from the start. A result of 0 means the file shrank after its size was taken, and the
        // attempt is dropped.
        ssize_t n = pread(fd, input.data() + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return nullptr;
        done += static_cast<uint64_t>(n);
    }
    z_stream z{};
    // 16 + window bits: a gzip wrapper rather than zlib's own.
    if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    // With room for the worst case, a single deflate call with Z_FINISH can complete the stream;
    // any other outcome than Z_STREAM_END counts as failure.
    std::string output(deflateBound(&z, static_cast<uLong>(size)), '\0');
    z.next_in = reinterpret_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(output.data());
    z.avail_out = static_cast<uInt>(output.size());
    int rc = deflate(&z, Z_FINISH);
    output.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return nullptr;
    return std::make_shared<const std::string>(std::move(output));
}

}  // namespace

// Returns the real path of the file to serve, or an empty string. A folder stands for its
// index.html, which is resolved again because it may be a link itself. The slash after the root
// matters: with root "/srv/www", the path "/srv/www2/a" shares the first 8 characters but has '2'
// where '/' is needed. Dot segments are checked again, since a link can lead to a hidden folder
// the request did not name.
std::string StaticFiles::Resolve(const std::string& candidate) const {
    std::string resolved = Canonical(candidate);
    struct stat info {};
    if (!resolved.empty() && stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        resolved = Canonical(resolved + "/index.html");
    // Links may point anywhere; only what resolves inside the folder is served.
    if (resolved.size() <= _root.size() || resolved.compare(0, _root.size(), _root) != 0 ||
        resolved[_root.size()] != '/' || HasDotSegment(std::string_view(resolved).substr(_root.size())))
        return {};
    return resolved;
}

// A folder that is not given or cannot be resolved leaves the root empty, and Open then finds
// nothing.
StaticFiles::StaticFiles(const std::string& folder) {
    if (!folder.empty()) _root = Canonical(folder);
}

// Returns the decoded path without query or fragment. Refusal is reported through the flag,
// separate from "not found", so that Serve can answer 400 instead of 404.
std::string StaticFiles::DecodePath(std::string_view target, bool& refused) {
    SKARVO_REACHED("StaticFiles");
    refused = false;
    // Cut before decoding, so an encoded "%3F" stays part of the file name.
    target = target.substr(0, target.find_first_of("?#"));
    if (target.empty() || target.front() != '/') {
        refused = true;
        return {};
    }
    std::string path;
    path.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(target[i]);
        if (c == '%') {
            // Both digits must lie inside the target; a '%' too close to the end is refused like a
            // wrong digit.
            int high = i + 2 < target.size() ? HexValue(target[i + 1]) : -1;
            int low = i + 2 < target.size() ? HexValue(target[i + 2]) : -1;
            if (high < 0 || low < 0) {
                refused = true;
                return {};
            }
            // For "/a%20b" the digits 2 and 0 give 32, a space, and the index then skips to the
            // 'b'. The result is not decoded a second time, so "%2520" becomes "%20".
            c = static_cast<unsigned char>(high * 16 + low);
            i += 2;
            // An encoded separator would name another path than the one sent.
            if (c == '/' || IsForbiddenByte(c)) {
                refused = true;
                return {};
            }
        } else if (IsForbiddenByte(c)) {
            refused = true;
            return {};
        }
        path += static_cast<char>(c);
    }
    return path;
}

// On Found the caller owns out.fd and must close it; with the other results no descriptor is left
// open.
StaticFiles::Result StaticFiles::Open(std::string_view target, File& out) const {
    if (_root.empty()) return Result::NotFound;
    bool refused = false;
    std::string path = DecodePath(target, refused);
    if (refused) return Result::Refused;
    // Checked on the decoded path, so "%2e%2e" is caught like "..".
    if (HasDotSegment(path)) return Result::NotFound;
    std::string candidate = _root + path;
    if (candidate.back() == '/') candidate += "index.html";
    // Resolving a path costs a system call per folder in it; each event loop
    // remembers its resolutions for a moment.
    struct Resolution {
        std::string resolved;
        int64_t untilMs;
    };
    thread_local std::unordered_map<std::string, Resolution> resolutions;
    const int64_t now = NowMs();
    std::string resolved;
    auto known = resolutions.find(candidate);
    if (known != resolutions.end() && known->second.untilMs > now) {
        // Misses are remembered as well, so a file that has just been added can stay "not found"
        // for up to a second.
        resolved = known->second.resolved;
    } else {
        resolved = Resolve(candidate);
        // Emptying the whole map is a cheap bound on its memory, even when requests name many
        // different paths.
        if (resolutions.size() >= maxResolutions) resolutions.clear();
        resolutions[candidate] = {resolved, now + resolutionMs};
    }
    if (resolved.empty()) return Result::NotFound;
    struct stat info {};
    // The resolved path contains no links, so O_NOFOLLOW fails if its last part became one since.
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the next check then rejects.
    int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Result::NotFound;
    // Asks the open descriptor, not the path, so size and time belong to the very file that is
    // sent.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result::NotFound;
    }
    out.fd = fd;
    out.size = static_cast<uint64_t>(info.st_size);
    // Nanoseconds, so two writes within the same second can still give different tags and cache
    // entries.
    out.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    out.path = resolved;
    out.contentType = ContentType(resolved);
    out.compressible = IsCompressible(out.contentType);
    return Result::Found;
}

// Returns the gzip form from the cache or makes it, and null when the file should go out as it is.
// An entry counts while both modification time and size match.
std::shared_ptr<const std::string> StaticFiles::Gzipped(const File& file) {
    if (!file.compressible || file.size > maxCompressedFileBytes || file.size == 0) return nullptr;
    {
        std::lock_guard lock(_mutex);
        auto it = _cache.find(file.path);
        if (it != _cache.end() && it->second.modified == file.modified && it->second.size == file.size)
            return it->second.gzip;
    }
    // Compressed without the lock, so other requests are not held up. Two threads may do the same
    // work at once; the later one replaces the entry.
    auto gzip = Compress(file.fd, file.size);
    std::lock_guard lock(_mutex);
    auto it = _cache.find(file.path);
    if (it != _cache.end()) {
        // The old form's bytes leave the total before its entry goes, or the total would creep up
        // with each change of the file.
        if (it->second.gzip) _cachedBytes -= it->second.gzip->size();
        _cache.erase(it);
    }
    // Nothing is evicted: a form that does not fit is remembered as missing,
    // so the file goes out as it is instead of being compressed per request.
    if (gzip && _cachedBytes + gzip->size() > cacheBytes) gzip = nullptr;
    if (gzip) _cachedBytes += gzip->size();
    _cache[file.path] = Cached{file.modified, file.size, gzip};
    return gzip;
}

// Opens a ready-made compressed copy such as "app.js.br" beside "app.js". Returns -1 when there is
// none to use; otherwise the caller owns the descriptor and size is set.
int StaticFiles::OpenVariant(const File& file, const char* suffix, uint64_t& size) const {
    // Beside a file inside the folder; a link there is not followed.
    const int fd = ::open((file.path + suffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    const int64_t modified =
        fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec : 0;
    // A copy older than its file is stale.
    if (!S_ISREG(info.st_mode) || modified < file.modified) {
        ::close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(info.st_size);
    return fd;
}

// Looks for 8 to 64 lowercase hex digits between the last two dots of the file name.
// "app.3f9c21ab.js" qualifies; "app.min.js" does not, as "min" is too short and not hex. Serve
// lets browsers keep a match for a year, so new content needs a new name.
bool StaticFiles::IsContentHashed(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t extension = name.rfind('.');
    if (extension == std::string_view::npos || extension == 0) return false;
    name = name.substr(0, extension);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view hash = name.substr(dot + 1);
    return hash.size() >= 8 && hash.size() <= 64 &&
           hash.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Unlisted extensions and names without one fall back to application/octet-stream.
std::string StaticFiles::ContentType(std::string_view path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json; charset=utf-8"},
    };
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A last dot before the last slash belongs to a folder, as in "/v1.2/readme".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string extension(path.substr(dot));
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [ext, type] : types)
        if (extension == ext) return type;
    return "application/octet-stream";
}

// Text types and JSON are compared by prefix because ContentType adds a charset to them. Unknown
// extensions count as compressible too, through application/octet-stream.
bool StaticFiles::IsCompressible(std::string_view contentType) {
    return contentType.rfind("text/", 0) == 0 || contentType.rfind("application/json", 0) == 0 ||
           contentType == "application/wasm" || contentType == "application/octet-stream" ||
           contentType == "image/svg+xml";
}

// The first item that names the coding or "*" decides. The wanted coding must be given in lower
// case, since just the header's side is lowered.
bool StaticFiles::Accepts(std::string_view header, std::string_view wanted) {
    // Comma-separated codings with optional weights; q=0 refuses.
    size_t at = 0;
    while (at < header.size()) {
        size_t comma = header.find(',', at);
        std::string_view item = header.substr(at, comma == std::string_view::npos ? comma : comma - at);
        at = comma == std::string_view::npos ? header.size() : comma + 1;
        size_t semi = item.find(';');
        std::string_view coding = item.substr(0, semi);
        while (!coding.empty() && coding.front() == ' ')
            coding.remove_prefix(1);
        while (!coding.empty() && coding.back() == ' ')
            coding.remove_suffix(1);
        std::string lower(coding);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != wanted && lower != "*") continue;
        if (semi == std::string_view::npos) return true;
        std::string_view weight = item.substr(semi + 1);
        size_t q = weight.find("q=");
        if (q == std::string_view::npos) return true;
        // "gzip;q=0.5" gives 0.5 and is accepted, "gzip;q=0" is not. Beyond that the weight does
        // not rank codings; Serve's own order does.
        return std::strtod(std::string(weight.substr(q + 2)).c_str(), nullptr) > 0;
    }
    return false;
}

// Built from size and modification time, without reading the content. The tag is weak because the
// plain, br and gzip forms of a file share it.
std::string StaticFiles::EntityTag(const File& file) {
    char text[64];
    std::snprintf(text, sizeof text, "W/\"%llx-%llx\"", static_cast<unsigned long long>(file.size),
                  static_cast<unsigned long long>(file.modified));
    return text;
}

// Compares a header list with the file's tag, ignoring the W/ mark on both sides as If-None-Match
// requires. "*" matches any file.
bool StaticFiles::TagMatches(std::string_view header, const std::string& tag) {
    auto opaque = [](std::string_view t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
            t.remove_suffix(1);
        if (t.size() >= 2 && t[0] == 'W' && t[1] == '/') t.remove_prefix(2);
        return t;
    };
    const std::string_view own = opaque(tag);
    size_t at = 0;
    while (at <= header.size()) {
        size_t comma = header.find(',', at);
        // The tags made here contain no comma, so splitting at commas cannot break one of them.
        std::string_view item = opaque(header.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (item == "*" || (!item.empty() && item == own)) return true;
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return false;
}

// Turns a request into a complete answer. After a successful Open, each return has to close
// file.fd or pass it on in answer.fd; a new early return must do the same.
StaticFiles::Answer StaticFiles::Serve(const Request& request) {
    Answer answer;
    File file;
    const Result result = Open(request.target, file);
    if (result != Result::Found) {
        answer.status = result == Result::Refused ? 400 : 404;
        answer.refusal = result == Result::Refused ? "Bad request" : "Not found";
        return answer;
    }
    uint64_t first = 0, length = file.size;
    auto range = ByteRange::Kind::Whole;
    // Parsed here but acted on below the tag check, so an unchanged file answers 304 even when the
    // range is bad.
    if (!request.range.empty()) range = ByteRange::Parse(request.range, file.size, first, length);
    // Content-hashed names never change under their name; everything else is revalidated.
    answer.headers = {
        {"Accept-Ranges", "bytes"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", IsContentHashed(file.path) ? "public, max-age=31536000, immutable" : "no-cache"},
        {"Vary", "Accept-Encoding"}};
    // A browser revalidates its copy ("no-cache"): an unchanged file answers 304 without its bytes.
    const std::string tag = EntityTag(file);
    answer.headers.emplace_back("ETag", tag);
    // The tag describes the uncompressed file, so this check works whichever form the browser
    // holds.
    if (!request.ifNoneMatch.empty() && TagMatches(request.ifNoneMatch, tag)) {
        ::close(file.fd);
        answer.kind = Answer::Kind::Reply;
        answer.status = 304;
        return answer;
    }
    if (range == ByteRange::Kind::Unsatisfiable) {
        ::close(file.fd);
        answer.status = 416;
        answer.refusal = "Range not satisfiable";
        answer.headers = {{"Content-Range", "bytes */" + std::to_string(file.size)}};
        return answer;
    }
    answer.contentType = file.contentType;
    answer.status = 200;
    // Ranges count bytes of the uncompressed file, so a partial answer skips the compressed forms.
    if (range == ByteRange::Kind::Whole && !request.acceptEncoding.empty()) {
        // Compressed copies made at build time first, then the gzip form made once here.
        for (auto [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
            // br is tried before gzip, whatever weights the client gave them.
            if (!Accepts(request.acceptEncoding, coding)) continue;
            uint64_t size = 0;
            const int variant = OpenVariant(file, suffix, size);
            if (variant < 0) continue;
            ::close(file.fd);
            answer.headers.emplace_back("Content-Encoding", coding);
            answer.kind = Answer::Kind::File;
            answer.fd = variant;
            // The length of the copy, not of the original file, whose descriptor is closed by now.
            answer.length = size;
            return answer;
        }
        if (file.compressible && Accepts(request.acceptEncoding, "gzip")) {
            if (auto gzip = Gzipped(file)) {
                ::close(file.fd);
                answer.headers.emplace_back("Content-Encoding", "gzip");
                answer.kind = Answer::Kind::Reply;
                // Shares the cached bytes instead of copying them; they stay alive for this answer
                // even if the cache entry is replaced meanwhile.
                answer.body = std::move(gzip);
                return answer;
            }
        }
    }
    if (range == ByteRange::Kind::Single) {
        answer.status = 206;
        // The last position is inclusive: first 200 and length 100 of a 1000-byte file give "bytes
        // 200-299/1000".
        answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                         std::to_string(first + length - 1) + "/" +
                                                         std::to_string(file.size));
    }
    // Reached for a single range and for a whole file without a usable compressed form; the open
    // descriptor passes to the answer.
    answer.kind = Answer::Kind::File;
    answer.fd = file.fd;
    answer.offset = first;
    answer.length = length;
    return answer;
}
