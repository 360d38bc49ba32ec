/*
 * Fills a DrawList for one view from the world's mesh renderers. Each renderer that passes the
 * layer and mesh checks may widen the scene bounds and become a shadow caster, and only then faces
 * the frustum, so the shadow data can cover more than the visible items. out is emptied first,
 * whereas stats is only added to, so the caller decides when its counts restart.
 */
#include "platform/render/DrawListBuilder.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

const Material& DrawListBuilder::DefaultMaterial() {
    // The static runs the lambda once, on first use, so all callers share one object.
    static Material* material = [] {
        auto* m = new Material();  // lives for the program; shared by every world
        m->name = "Default";
        m->color = Color(0.8f, 0.8f, 0.8f, 1);
        return m;
    }();
    return *material;
}

void DrawListBuilder::Build(World& world, const Frustum& frustum, uint32_t cullingMask, const Vector3& eye,
                            DrawList& out, RenderStats& stats) {
    out.Clear();
    Vector3 sceneMin, sceneMax;
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
        GameObject* go = r->gameObject();
        int layer = go->layer;
        // The range check comes first because shifting a 32-bit value by a negative amount, or by
        // 32 or more, is undefined.
        if (layer < 0 || layer > 31 || !(cullingMask & (1u << layer))) continue;
        const Mesh* mesh = r->mesh();
        if (!mesh || mesh->triangles.empty()) continue;
        ++stats.renderersConsidered;
        Bounds b = r->bounds();
        DrawList::Item item;
        item.mesh = mesh;
        item.material = r->drawnMaterial();
        if (!item.material) item.material = &DefaultMaterial();
        // An unlit backdrop (the view out of the window) neither casts nor shows shadows,
        // so it must not stretch the shadow map over the landscape.
        bool inShadows = r->castShadows || (r->receiveShadows && !item.material->isUnlit());
        if (inShadows) {
            Vector3 bmin = b.min(), bmax = b.max();
            // The first box seeds the extremes; growing from unseeded vectors could pull in a
            // point that no renderer covers.
            if (!out.hasSceneBounds) {
                sceneMin = bmin;
                sceneMax = bmax;
                out.hasSceneBounds = true;
            }
            for (int a = 0; a < 3; ++a) {
                if (bmin[a] < sceneMin[a]) sceneMin[a] = bmin[a];
                if (bmax[a] > sceneMax[a]) sceneMax[a] = bmax[a];
            }
        }
        item.localToWorld = r->transform()->localToWorldMatrix();
        item.bounds = b;
        item.distance = (b.center - eye).magnitude();
        item.castShadows = r->castShadows;
        item.receiveShadows = r->receiveShadows;
        item.highlight = r->highlight;
        // Taken before the frustum test, since an object outside the view can still throw a shadow
        // into it.
        if (item.castShadows && !item.material->isTransparent()) out.shadowCasters.push_back(item);
        if (!frustum.Intersects(b)) {
            ++stats.renderersCulled;
            continue;
        }
        stats.triangles += mesh->triangleCount();
        (item.material->isTransparent() ? out.transparent : out.opaque).push_back(item);
    }
    if (out.hasSceneBounds) out.sceneBounds.SetMinMax(sceneMin, sceneMax);
    out.Sort();
}
