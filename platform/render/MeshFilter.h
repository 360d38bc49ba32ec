#pragma once
#include <memory>

#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

// Supplies the mesh a MeshRenderer on the same object draws. Code sets
// sharedMesh directly; ProceduralMesh builds one from authored parameters.
class MeshFilter : public Component {
    SKARVO_TYPE(MeshFilter, Component)

public:
    std::shared_ptr<Mesh> sharedMesh;  // not authored; clones share it

    // The mesh to draw, or nullptr.
    virtual const Mesh* mesh() { return sharedMesh.get(); }
};
