/*
 * Sorts a screen into a layout kind by its shorter side in CSS pixels, then orientation and touch,
 * and gives each kind its layout name.
 */
#include "ui/FormFactor.h"

#include <algorithm>

#include "platform/input/Screen.h"

FormFactor::Kind FormFactor::Of(int width, int height, float dpi, bool touch) {
    // A dpi of zero or less counts as 96; 1080 x 2340 at 288 dpi gives 1080 / 3 = 360, below
    // kPhoneSide.
    const float perCss = dpi > 0 ? dpi / 96.0f : 1.0f;
    const float shorter = std::min(width, height) / perCss;
    if (shorter < kPhoneSide) {
        if (height > width) return Kind::PhonePortrait;
        if (touch) return Kind::PhoneLandscape;
        return Kind::Desktop;
    }
    return touch ? Kind::Tablet : Kind::Desktop;
}

FormFactor::Kind FormFactor::Current() {
    return Of(Screen::width(), Screen::height(), Screen::dpi(), Screen::touchScreen());
}

const char* FormFactor::Name(Kind kind) {
    switch (kind) {
        case Kind::Tablet:
            return "tablet";
        case Kind::PhonePortrait:
            return "phonePortrait";
        case Kind::PhoneLandscape:
            return "phoneLandscape";
        default:
            return "desktop";
    }
}
