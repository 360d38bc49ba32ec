#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The files of one folder, served read-only: request paths are decoded
// strictly (encoded separators, NUL and control characters are refused),
// dotfiles are never served, and nothing outside the folder is reached,
// through symbolic links or otherwise. Compressed copies made beside a file
// (FILE.br, FILE.gz) are served as they are; otherwise a compressible file
// is gzip-compressed once and kept in a bounded cache.
class StaticFiles {
public:
    enum class Result { Found, NotFound, Refused };

    struct File {
        int fd = -1;
        uint64_t size = 0;
        int64_t modified = 0;
        std::string path;  // resolved, inside the folder
        std::string contentType;
        bool compressible = false;
    };

    // The parts of a GET that decide a file's answer.
    struct Request {
        std::string_view target;
        std::string_view range;
        std::string_view ifNoneMatch;
        std::string_view acceptEncoding;
    };

    // What to send, decided without the connection: a refusal (400, 404,
    // 416) in the service's envelope, an answer held in memory (a gzip form,
    // or 304 without a body), or bytes of a file.
    struct Answer {
        enum class Kind { Refusal, Reply, File };
        Kind kind = Kind::Refusal;
        int status = 404;
        std::string refusal;  // the refusal's text
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers;
        std::shared_ptr<const std::string> body;
        int fd = -1;  // File: the caller's to close
        uint64_t offset = 0;
        uint64_t length = 0;
    };

    static constexpr uint64_t maxCompressedFileBytes = 32u << 20;
    static constexpr uint64_t cacheBytes = 64u << 20;

    // An empty folder serves nothing.
    explicit StaticFiles(const std::string& folder);

    bool Enabled() const { return !_root.empty(); }
    const std::string& Root() const { return _root; }
    Answer Serve(const Request& request);
    // Opens the file a request target names; out.fd is the caller's to close.
    Result Open(std::string_view target, File& out) const;
    // The gzip form of an opened file, made once per version of the file;
    // null when it is too large, does not fit the cache, or fails.
    std::shared_ptr<const std::string> Gzipped(const File& file);
    // The copy beside an opened file (its path + suffix) when it is a
    // regular file no older than the file; its descriptor (the caller's to
    // close) and size, or -1.
    int OpenVariant(const File& file, const char* suffix, uint64_t& size) const;

    static std::string ContentType(std::string_view path);
    static bool IsCompressible(std::string_view contentType);
    // Whether an Accept-Encoding value allows the coding ("gzip", "br").
    static bool Accepts(std::string_view acceptEncoding, std::string_view coding);
    static bool AcceptsGzip(std::string_view acceptEncoding) { return Accepts(acceptEncoding, "gzip"); }
    // A name with a content hash before its extension ("app.3fa91c2e.wasm":
    // a dot and 8 to 64 lowercase hex digits).
    static bool IsContentHashed(std::string_view path);
    // The weak entity tag of an opened file (its size and change time): the
    // same for its plain and gzip forms, new whenever the file changes.
    static std::string EntityTag(const File& file);
    // Whether an If-None-Match value names `tag` (weak comparison) or is "*".
    static bool TagMatches(std::string_view ifNoneMatch, const std::string& tag);
    // The decoded path of a request target, "" when refused.
    static std::string DecodePath(std::string_view target, bool& refused);

private:
    // The file a path inside the folder resolves to, "" when it is outside.
    std::string Resolve(const std::string& candidate) const;

    struct Cached {
        int64_t modified;
        uint64_t size;
        std::shared_ptr<const std::string> gzip;
    };

    std::string _root;
    std::mutex _mutex;
    std::map<std::string, Cached> _cache;
    uint64_t _cachedBytes = 0;
};
