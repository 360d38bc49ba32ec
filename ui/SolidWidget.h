#pragma once
#include <cstdint>

#include "platform/ui/UIWidget.h"

// Fills its rectangle with its colour: panel backgrounds, buttons, bars and
// dividers. With `shadow` set it draws a soft shadow of that many pixels
// below and around it; with `border` a frame of `borderColor` inside its edge.
class SolidWidget : public UIWidget {
    SKARVO_TYPE(SolidWidget, UIWidget)

public:
    int32_t shadow = 0;
    int32_t border = 0;
    Color borderColor = Color(0.816f, 0.843f, 0.871f, 1);

    void Fill(UIDrawList& list, const UIDrawState& state) override;
    void Reflect(Reflector& r) override;
};
