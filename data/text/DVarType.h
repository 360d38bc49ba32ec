#pragma once
#include <cstdint>

// The declared kind of a display variable (an integer in JSON). Lookups do
// not consult it.
enum class DVarType : int32_t {
    Invalid = -1,
    String = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    Color = 4,
    ImageURL = 5,
};

const char* DVarTypeName(DVarType type);
