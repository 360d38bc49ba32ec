#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/SceneLighting.h"

class GameObject;

// A picture of one object tree on its own (a scene object, or a template
// outside the scene): seen from the front, turned and raised to a
// three-quarter view, framed to fit, lit by a fixed key light on a plain
// background. Nothing else of the scene shows. Menus use it for tiles.
class ObjectPicture {
public:
    struct Options {
        int width = 256;
        int height = 256;
        Color background{0.9f, 0.9f, 0.89f, 1};
        float yaw = 32;    // degrees the view turns from the object's front (+z) to its left
        float pitch = 18;  // degrees above the horizon
        float fieldOfView = 25;
        float margin = 0.08f;  // free border, as a share of the picture
    };

    // RGBA8 pixels, rows bottom-up, through the installed backend. False when
    // the tree has nothing to draw or the picture shows only the background.
    static bool Render(const GameObject& root, const Options& options, std::vector<uint8_t>& rgba);
    // The fixed lights pictures are drawn in.
    static SceneLighting Lighting();
};
