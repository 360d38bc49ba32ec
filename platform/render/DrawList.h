#pragma once
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"

class Mesh;
class Material;

// What one camera draws in a frame: opaque items front to back, blended items
// back to front, and the shadow casters the view's lights need.
class DrawList {
public:
    struct Item {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        Matrix4x4 localToWorld;
        Bounds bounds;       // world space
        float distance = 0;  // from the eye, for sorting
        bool castShadows = true;
        bool receiveShadows = true;
        Color highlight{0, 0, 0, 0};  // tint laid over the drawn surface; alpha is its strength
    };

    std::vector<Item> opaque;
    std::vector<Item> transparent;
    std::vector<Item> shadowCasters;
    Bounds sceneBounds;  // every lit renderer the view could see, culled or not: what shadows must cover
    bool hasSceneBounds = false;

    void Clear();
    void Sort();
    size_t size() const { return opaque.size() + transparent.size(); }
};
