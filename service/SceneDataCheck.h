#pragma once

#include <string_view>

// Whether a stored scene text is acceptable: valid UTF-8 without NUL bytes,
// exactly one JSON object and nothing but white space after it. The text is
// checked without building a document, so its size alone costs nothing.
class SceneDataCheck {
public:
    static constexpr int maxDepth = 256;

    static bool IsValidUtf8(std::string_view text);
    static bool IsAcceptable(std::string_view text);
};
