// Digests in the web build: the page loads an audited implementation
// (hash-wasm) before the app starts and keeps its hashers in
// Module.skarvoDigests; these calls are synchronous.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/system/Digest.h"
#include "platform/system/Log.h"

// clang-format off
EM_JS(int, skarvo_digest, (int kind, const char* data, int size, char* out), {
    var digests = Module["skarvoDigests"];
    var hasher = digests && (kind == 0 ? digests.md5 : digests.sha256);
    if (!hasher) return 0;
    hasher.init();
    hasher.update(HEAPU8.subarray(data, data + size));
    var result = hasher.digest("binary");
    HEAPU8.set(result, out);
    return result.length;
});
// clang-format on

namespace {
std::string Compute(int kind, const std::string& bytes) {
    char out[32];
    int length = skarvo_digest(kind, bytes.data(), static_cast<int>(bytes.size()), out);
    if (length <= 0) {
        Log::Error("The page supplies no digests");
        return {};
    }
    return std::string(out, static_cast<size_t>(length));
}
}  // namespace

std::string Digest::Md5(const std::string& bytes) {
    return Compute(0, bytes);
}
std::string Digest::Sha256(const std::string& bytes) {
    return Compute(1, bytes);
}
#endif
