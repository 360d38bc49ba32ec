#pragma once

#include "service/HttpRoutes.h"
#include "service/ModelExporter.h"
#include "service/SceneCache.h"

class ServiceStore;

// GET /models/SCENEID.glb: the stored scene's furniture as a glTF binary, for
// phone viewers and shared links. Built by the exporter program on first ask
// and kept like getScene answers (a stored scene never changes under its id).
class SceneModels {
public:
    static constexpr const char* kPath = "/models/";

    SceneModels(ServiceStore& store, ModelExporter::Options exporter, size_t cacheBytes);

    static bool IsModelPath(const std::string& path);
    // 200 with the model, 404 for an unknown or malformed id, 500 when it cannot be built.
    HttpReply Get(const std::string& path, HttpRoutes& routes);

private:
    ServiceStore& _store;
    ModelExporter _exporter;
    SceneCache _cache;
};
