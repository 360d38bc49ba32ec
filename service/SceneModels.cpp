/*
 * Turns a model path into a glTF reply: the path gives an id, the cache is asked first, and on a
 * miss the scene is read from the store, built by the exporter and cached. A failure in storage or
 * building is logged with its cause, while the client gets a short status. Failures are not
 * cached, so a later request tries again.
 */
#include "service/SceneModels.h"

#include "platform/system/Log.h"
#include "service/ServiceStore.h"

namespace {

constexpr const char* kSuffix = ".glb";

// The id of "/models/ID.glb"; empty unless ID is plain (letters, digits, - and _).
std::string SceneIdOf(const std::string& path) {
    const size_t prefix = std::string(SceneModels::kPath).size(), suffix = std::string(kSuffix).size();
    // Keeps the sizes below from wrapping and bounds the id to 1 to 64 characters. With a prefix
    // of 8 and a suffix of 4, paths of 13 to 76 characters pass; the prefix itself is left to
    // IsModelPath.
    if (path.size() <= prefix + suffix || path.size() > prefix + suffix + 64) return "";
    if (path.compare(path.size() - suffix, suffix, kSuffix) != 0) return "";
    std::string id = path.substr(prefix, path.size() - prefix - suffix);
    if (id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
        return "";
    return id;
}

}  // namespace

SceneModels::SceneModels(ServiceStore& store, ModelExporter::Options exporter, size_t cacheBytes)
    : _store(store), _exporter(std::move(exporter)), _cache(cacheBytes) {
}

bool SceneModels::IsModelPath(const std::string& path) {
    return path.rfind(kPath, 0) == 0;
}

HttpReply SceneModels::Get(const std::string& path, HttpRoutes& routes) {
    const std::string id = SceneIdOf(path);
    if (id.empty()) return routes.Refusal(404, "Not found");
    SceneCache::Body body = _cache.Find(id, 0);
    if (!body) {
        std::optional<std::string> scene;
        try {
            scene = _store.SceneData(id);
        } catch (const std::exception& e) {
            Log::Error("model " + id + " failed: " + e.what());
            return routes.Refusal(500, "Storage failure");
        }
        if (!scene) return routes.Refusal(404, "Not found");
        std::string glb, error;
        if (!_exporter.Build(*scene, glb, error)) {
            Log::Error("model " + id + " failed: " + error);
            return routes.Refusal(500, "Model not built");
        }
        body = std::make_shared<const std::string>(std::move(glb));
        // The cache and the reply share these bytes; if the cache declines a large model, body
        // still holds it for the reply.
        _cache.Put(id, body, 0);
    }
    HttpReply reply{200, "model/gltf-binary", std::move(body), {}};
    reply.headers.emplace_back("Cache-Control", "public, max-age=3600");
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Phone viewers and other pages fetch it from their own origin.
    reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return reply;
}
