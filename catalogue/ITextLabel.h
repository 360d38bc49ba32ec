#pragma once
#include <string>

// A text label that can be asked how wide its text prints, as the material
// names are fitted to the swatch they are shown on.
class ITextLabel {
public:
    virtual ~ITextLabel() = default;
    virtual void SetText(const std::string& text) = 0;
    // Lays the current text out and returns its printed width in pixels.
    virtual float PrintedWidth() = 0;
};
