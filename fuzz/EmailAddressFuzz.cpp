// Arbitrary text as a recipient address. The check walks the text once, so
// even 100,000 characters are answered at once (no backtracking, no
// recursion); an accepted address never carries a line break into a header.
#include <cstdint>
#include <string>

#include "platform/system/EmailAddress.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    if (EmailAddress::IsValid(address)) {
        Check(address.find('\r') == std::string::npos && address.find('\n') == std::string::npos);
        Check(address.find('@') != std::string::npos);
    }
    return 0;
}
