#pragma once
#include <cstdint>
#include <string>

#include "platform/math/Vector3.h"
#include "platform/render/MeshFilter.h"

// A mesh built from authored parameters: "Box", "Cylinder", "Plane", "Quad" or
// "Sphere", `size` in metres around `center`. Rebuilt when a parameter
// changes; identical parameters share one mesh across the whole scene.
class ProceduralMesh : public MeshFilter {
    SKARVO_TYPE(ProceduralMesh, MeshFilter)

public:
    std::string shape = "Box";
    Vector3 size{1, 1, 1};
    Vector3 center;
    int32_t segments = 24;  // cylinder and sphere sides, plane cells
    float bevel = 0;        // box edge chamfer in metres
    bool metricUVs = true;  // one texture unit per metre; otherwise 0..1 per face

    void Reflect(Reflector& r) override;
    const Mesh* mesh() override;

private:
    struct Key {
        std::string shape;
        Vector3 size, center;
        int32_t segments = 0;
        float bevel = 0;
        bool metricUVs = false;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey() const;
    std::shared_ptr<Mesh> Build(const Key& key) const;

    Key _builtKey;
    bool _built = false;
};
