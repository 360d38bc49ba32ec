/*
 * Limits the browser's device pixel ratio: 3 becomes kMax (2), 1.5 stays, and 0 or less becomes 1.
 */
#include "platform/web/BrowserPixelRatio.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

double BrowserPixelRatio::Capped(double deviceRatio) {
    return deviceRatio > 0 ? std::min(deviceRatio, kMax) : 1;
}

double BrowserPixelRatio::Get() {
#ifdef __EMSCRIPTEN__
    return Capped(emscripten_get_device_pixel_ratio());
#else
    return 1;
#endif
}
