#pragma once
#include <memory>

#include "platform/math/Bounds.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class MeshFilter;
class Mesh;

// Draws the mesh of the MeshFilter on its object. It holds the shared
// (authored) material and, once code asks for material(), a private copy
// that only this renderer uses, so changing one product never changes another.
class MeshRenderer : public Component {
    SKARVO_TYPE(MeshRenderer, Component)

public:
    Ref<Material> sharedMaterial;
    bool castShadows = true;
    bool receiveShadows = true;
    // Run-time only (not authored): a tint drawn over this renderer, for
    // selection and hover; alpha 0 draws none.
    Color highlight{0, 0, 0, 0};

    void Reflect(Reflector& r) override;

    // The renderer's private copy of sharedMaterial (a plain default material
    // when none is set), made on first call. Clones start without one.
    Material* material();
    bool hasPrivateMaterial() const { return _own != nullptr; }
    // Replaces the shared material and drops the private copy.
    void SetSharedMaterial(Material* material);
    // What gets drawn: the private copy, else the shared material (may be null).
    const Material* drawnMaterial() const;

    const Mesh* mesh();
    // World-space box around the mesh; empty (zero size at the object's
    // position) without a mesh.
    Bounds bounds();
    Bounds localBounds();

private:
    std::unique_ptr<Material> _own;
    Ref<MeshFilter> _filter;
    // Cached world bounds, valid for one transform version and mesh.
    Bounds _bounds;
    unsigned _boundsTransformVersion = ~0u;
    const Mesh* _boundsMesh = nullptr;
    unsigned _boundsMeshVersion = ~0u;
};
