#pragma once
#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/render/DrawList.h"
#include "platform/render/Frustum.h"
#include "platform/render/RenderStats.h"

class World;
class Material;

// The CPU side of drawing a view: picks the renderers a camera sees (active
// and enabled, on a layer of its culling mask, inside its frustum) and lists
// them with their meshes, materials and matrices.
class DrawListBuilder {
public:
    static void Build(World& world, const Frustum& frustum, uint32_t cullingMask, const Vector3& eye, DrawList& out,
                      RenderStats& stats);
    // What renderers without a material draw with.
    static const Material& DefaultMaterial();
};
