/*
 * Builds a mesh from shape parameters when it is asked for and shares it between filters with
 * equal parameters. mesh() first compares the fields with _builtKey; on a difference it looks in a
 * process-wide cache, calls Build() on a miss and stores the result in sharedMesh. The cache holds
 * weak pointers, so the filters' sharedMesh references keep a mesh alive. There is no lock around
 * the cache, so calls have to come from one thread.
 */
#include "platform/render/ProceduralMesh.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "platform/render/MeshFactory.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(ProceduralMesh)

namespace {
std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Meshes by parameters, so a room full of identical boards uploads one mesh.
// Weak entries: a mesh lives as long as some filter uses it.
using CacheKey = std::tuple<std::string, float, float, float, float, float, float, int32_t, float, bool>;
std::map<CacheKey, std::weak_ptr<Mesh>>& Cache() {
    static std::map<CacheKey, std::weak_ptr<Mesh>> cache;
    return cache;
}
}  // namespace

void ProceduralMesh::Reflect(Reflector& r) {
    MeshFilter::Reflect(r);
    r.Field("shape", shape);
    r.Field("size", size);
    r.Field("center", center);
    r.Field("segments", segments);
    r.Field("bevel", bevel);
    r.Field("metricUVs", metricUVs);
}

ProceduralMesh::Key ProceduralMesh::CurrentKey() const {
    return Key{shape, size, center, segments, bevel, metricUVs};
}

const Mesh* ProceduralMesh::mesh() {
    // Called for every renderer every frame: compare in place, copy only on change.
    const Key& k = _builtKey;
    // Testing sharedMesh as well means that resetting it from outside leads to a new lookup even
    // with unchanged parameters.
    if (_built && sharedMesh && size == k.size && center == k.center && segments == k.segments && bevel == k.bevel &&
        metricUVs == k.metricUVs && shape == k.shape)
        return sharedMesh.get();
    Key key = CurrentKey();
    // The shape is lowered for the cache only, so "Box" and "box" share one mesh, while _builtKey
    // keeps the spelling for the comparison above.
    CacheKey ck{Lower(key.shape), key.size.x, key.size.y, key.size.z, key.center.x, key.center.y, key.center.z,
                key.segments, key.bevel, key.metricUVs};
    auto& cache = Cache();
    auto it = cache.find(ck);
    // An entry whose mesh has died locks to null and is overwritten below like a miss.
    std::shared_ptr<Mesh> mesh = it != cache.end() ? it->second.lock() : nullptr;
    if (!mesh) {
        mesh = Build(key);
        // Expired entries are swept only above 4096; live ones stay, so this is no hard limit.
        if (cache.size() > 4096) std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
        cache[ck] = mesh;
    }
    sharedMesh = std::move(mesh);
    _builtKey = key;
    _built = true;
    return sharedMesh.get();
}

std::shared_ptr<Mesh> ProceduralMesh::Build(const Key& key) const {
    std::string kind = Lower(key.shape);
    if (kind == "box") return MeshFactory::Box(key.size, key.center, key.bevel, key.metricUVs);
    if (kind == "cylinder") return MeshFactory::Cylinder(key.size, key.center, key.segments, key.metricUVs);
    if (kind == "plane") return MeshFactory::Plane(key.size, key.center, key.segments, key.metricUVs);
    if (kind == "quad") return MeshFactory::Quad(key.size, key.center, key.metricUVs);
    if (kind == "sphere") return MeshFactory::Sphere(key.size, key.center, key.segments);
    // The fallback box is cached under the unknown name, so the warning comes with a build and not
    // with each call.
    Log::Warning("ProceduralMesh: unknown shape \"" + shape + "\", drawing a box", gameObject());
    return MeshFactory::Box(key.size, key.center, key.bevel, key.metricUVs);
}
