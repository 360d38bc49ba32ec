#pragma once

// The output surface: size in pixels, the density the display reports
// (0 when it reports none) and whether fingers are its main pointer.
class Screen {
public:
    static int width() { return _width; }
    static int height() { return _height; }
    static float dpi() { return _dpi; }
    static void Set(int width, int height, float dpi) {
        _width = width;
        _height = height;
        _dpi = dpi;
    }
    static void SetDpi(float dpi) { _dpi = dpi; }
    static bool touchScreen() { return _touchScreen; }
    static void SetTouchScreen(bool touch) { _touchScreen = touch; }

private:
    static inline int _width = 1280;
    static inline int _height = 720;
    static inline float _dpi = 96;
    static inline bool _touchScreen = false;
};
