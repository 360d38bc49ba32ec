// Arbitrary bytes as the app's command line: NUL-separated arguments after
// the program name. A refused line names its reason; an accepted one holds
// only values the shells can use.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"skarvo"};
    for (size_t start = 0; start <= text.size() && args.size() < 64;) {
        const size_t end = std::min(text.find('\0', start), text.size());
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    AppOptions options;
    std::string error;
    if (options.Parse(static_cast<int>(argv.size()), argv.data(), error)) {
        Check(options.width >= 1 && options.width <= 16384 && options.height >= 1 && options.height <= 16384);
        Check(options.frames >= 0 && options.products >= 0);
    } else {
        Check(!error.empty());
    }
    return 0;
}
