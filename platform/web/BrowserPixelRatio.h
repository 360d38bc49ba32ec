#pragma once

// Canvas pixels per CSS pixel: the device's ratio, capped at kMax, since
// a third more sharpness on a phone's screen costs more than twice the pixels.
class BrowserPixelRatio {
public:
    static constexpr double kMax = 2;
    static double Get();
    static double Capped(double deviceRatio);
};
