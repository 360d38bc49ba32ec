#pragma once

// The output surface: size in pixels and the density the display reports
// (0 when it reports none).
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

private:
    static inline int _width = 1280;
    static inline int _height = 720;
    static inline float _dpi = 96;
};
