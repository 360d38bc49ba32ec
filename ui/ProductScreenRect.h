#pragma once
#include "platform/math/Rect.h"

class Camera;
class UIWidget;

namespace StandardConfigurator {
class Product;
}

// Where a product shows on the screen, with everything it carries: the
// screen rectangle (pixels from the bottom-left corner) around its meshes.
class ProductScreenRect {
public:
    // False when the product has no mesh in front of the camera.
    static bool Of(StandardConfigurator::Product* product, Camera& camera, Rect& out);
    // The overlap of two rectangles (0 when apart), in square pixels.
    static float Overlap(const Rect& a, const Rect& b);
    // `widget`'s rectangle when it shows now.
    static bool Shown(UIWidget* widget, Rect& out);
};
