// The pieces of a request the HTTP layer reads itself: static paths, byte
// ranges, accepted encodings, scene data.
#include "service/ByteRange.h"
#include "service/SceneDataCheck.h"
#include "service/StaticFiles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    bool refused = false;
    std::string path = StaticFiles::DecodePath(text, refused);
    if (!refused) {
        // A decoded path never carries what the decoder refuses.
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
            path.find('\\') != std::string::npos)
            std::abort();
    }

    uint64_t sizes[] = {0, 1, 100, 1u << 20, UINT64_MAX / 2};
    for (uint64_t fileSize : sizes) {
        uint64_t first = 0, length = 0;
        if (ByteRange::Parse(text, fileSize, first, length) == ByteRange::Kind::Single)
            if (length == 0 || first + length > fileSize) std::abort();
    }

    StaticFiles::AcceptsGzip(text);
    StaticFiles::ContentType(text);

    bool acceptable = SceneDataCheck::IsAcceptable(text);
    if (acceptable && (text.find('\0') != std::string_view::npos || !SceneDataCheck::IsValidUtf8(text))) std::abort();
    return 0;
}
