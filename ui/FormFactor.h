#pragma once

// The kind of screen the interface is laid out for, from its size in CSS
// pixels (pixels over dpi / 96) and whether fingers point: a phone held
// upright or turned, a tablet, or a desktop window. A small mouse window
// held upright also takes the upright phone layout, where the desktop one
// would not fit.
class FormFactor {
public:
    enum class Kind { Desktop, Tablet, PhonePortrait, PhoneLandscape };

    // The shorter side below which a screen is a phone's, in CSS pixels.
    static constexpr float kPhoneSide = 500;

    static Kind Of(int width, int height, float dpi, bool touch);
    // The current screen's.
    static Kind Current();
    // "desktop", "tablet", "phonePortrait", "phoneLandscape": the names layouts are authored under.
    static const char* Name(Kind kind);
    static bool Phone(Kind kind) { return kind == Kind::PhonePortrait || kind == Kind::PhoneLandscape; }
};
