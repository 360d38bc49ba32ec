/*
 * Resolves which mesh and material a renderer draws and caches the world box around that mesh.
 * mesh() asks the MeshFilter on the same object and feeds both bounds methods. drawnMaterial()
 * prefers the private copy that material() makes on demand, so SetSharedMaterial() has to drop
 * that copy for the new material to show.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(MeshRenderer)

void MeshRenderer::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("sharedMaterial", sharedMaterial);
    r.Field("castShadows", castShadows);
    r.Field("receiveShadows", receiveShadows);
}

Material* MeshRenderer::material() {
    if (_own) return _own.get();
    _own = std::make_unique<Material>();
    if (const Material* shared = sharedMaterial.get()) {
        _own->CopyFrom(*shared);
        _own->name = shared->name + " (Instance)";
    } else {
        _own->name = "Default (Instance)";
    }
    return _own.get();
}

void MeshRenderer::SetSharedMaterial(Material* material) {
    sharedMaterial = material;
    _own.reset();
}

const Material* MeshRenderer::drawnMaterial() const { return _own ? _own.get() : sharedMaterial.get(); }

const Mesh* MeshRenderer::mesh() {
    MeshFilter* filter = _filter.get();
    // A remembered filter counts only while it sits on this renderer's object. A search that finds
    // none is repeated on the next call, so a filter added later is picked up.
    if (!filter || filter->gameObject() != gameObject()) {
        filter = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
        _filter = filter;
    }
    return filter ? filter->mesh() : nullptr;
}

Bounds MeshRenderer::localBounds() {
    const Mesh* m = mesh();
    return m ? m->bounds() : Bounds();
}

Bounds MeshRenderer::bounds() {
    const Mesh* m = mesh();
    Transform* t = transform();
    unsigned tv = t ? t->version() : 0;
    unsigned mv = m ? m->version() : 0;
    // Mesh pointer and mesh version are both compared: the pointer notices a swapped mesh, the
    // version a change within the same one.
    if (tv == _boundsTransformVersion && m == _boundsMesh && mv == _boundsMeshVersion) return _bounds;
    if (!t) return Bounds();
    if (m)
        _bounds = Mesh::TransformBounds(m->bounds(), t->localToWorldMatrix());
    else
        _bounds = Bounds(t->position(), Vector3());
    _boundsTransformVersion = tv;
    _boundsMesh = m;
    _boundsMeshVersion = mv;
    return _bounds;
}
