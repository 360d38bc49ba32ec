#pragma once

#include <cstdint>
#include <string_view>

// A Range header against a file of `size` bytes. Only one range is served;
// a list of ranges (or anything malformed) is ignored and the whole file
// answered, so a header of many ranges costs nothing.
class ByteRange {
public:
    enum class Kind { Whole, Single, Unsatisfiable };

    static Kind Parse(std::string_view header, uint64_t size, uint64_t& first, uint64_t& length);
};
