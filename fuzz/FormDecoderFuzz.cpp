// Form bodies in both encodings: decoding never fails unsafely, and a body
// fed in arbitrary pieces decodes exactly as the whole body does.
#include "service/FormDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const char* const types[] = {"application/x-www-form-urlencoded", "multipart/form-data; boundary=b",
                                        "multipart/form-data; boundary=\"x y\"", "text/plain"};
    const char* type = types[data[0] % 4];
    const size_t piece = 1 + data[1] % 97;
    std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);

    FormDecoder whole(type);
    bool wholeOk = whole.Feed(body) && whole.Finish();

    FormDecoder pieces(type);
    bool piecesOk = true;
    for (size_t at = 0; at < body.size() && piecesOk; at += piece)
        piecesOk = pieces.Feed(body.substr(at, piece));
    piecesOk = piecesOk && pieces.Finish();

    if (wholeOk != piecesOk || (wholeOk && !(whole.Fields() == pieces.Fields()))) std::abort();
    if (whole.Fields().Size() > FormDecoder::maxFields) std::abort();
    return 0;
}
