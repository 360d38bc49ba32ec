#pragma once
#include <memory>

#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"

// Procedural meshes for authored furniture and rooms. Sizes in metres, centred
// on `center`. With metricUVs one texture unit spans one metre, so grain and
// tiles keep their scale across parts of different sizes; otherwise each face
// maps 0..1.
class MeshFactory {
public:
    // Box with optional chamfered edges (`bevel` metres) whose normals blend the
    // neighbouring faces, so the edges catch light like rounded ones. Texture u
    // runs along the box's longest axis, as wood grain does.
    static std::shared_ptr<Mesh> Box(const Vector3& size, const Vector3& center = {}, float bevel = 0,
                                     bool metricUVs = true);
    // Upright (y) cylinder; size.x and size.z are the diameters, size.y the height.
    static std::shared_ptr<Mesh> Cylinder(const Vector3& size, const Vector3& center = {}, int segments = 24,
                                          bool metricUVs = true);
    // Horizontal plane facing up (+y), size.x by size.z, `segments` cells a side.
    static std::shared_ptr<Mesh> Plane(const Vector3& size, const Vector3& center = {}, int segments = 1,
                                       bool metricUVs = false);
    // Upright quad in the xy plane facing -z (seen from a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(const Vector3& size, const Vector3& center = {}, bool metricUVs = false);
    // Ellipsoid with the given diameters.
    static std::shared_ptr<Mesh> Sphere(const Vector3& size, const Vector3& center = {}, int segments = 24);
};
