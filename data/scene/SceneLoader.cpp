/*
 * Fetches a stored snapshot by id and swaps the room's contents for it. The reply passes through
 * OnLoadedScene, which parses the text first and only then clears the undo history, empties the
 * room, creates the products and picks the series. The caller's success callback comes last, so it
 * sees the finished room.
 */
#include "data/scene/SceneLoader.h"

#include <vector>

#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "core/SurfaceCollider.h"
#include "data/scene/StoredScene.h"
#include "data/server/Dealer.h"
#include "data/server/Extensions.h"
#include "data/server/ServerConfig.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;
using Ombrix::ServerUtilities::Extensions;
using Ombrix::ServerUtilities::ServerConfig;
using Ombrix::ServerUtilities::WWWFormPlus;

void SceneLoader::SerializedJsonScene::Reflect(Reflector& r) {
    r.Field("sceneData", sceneData);
}

std::string SceneLoader::getSceneUrl() {
    return ServerConfig::Endpoint("/app/getScene.aspx");
}

WWWFormPlus SceneLoader::GetWWWForm(const std::string& id) {
    WWWFormPlus form;
    // The hash covers the id followed by the salt, in that order, and must be made from the same
    // id that is sent as sceneID.
    form.AddField("token", Extensions::MD5Hash(id + ServerConfig::SharedSalt()));
    form.AddField("sceneID", id);
    return form;
}

RoutineHandle SceneLoader::LoadFromId(const std::string& id, FailCallback onFail, SceneCallback onSuccess) {
    WWWFormPlus form = GetWWWForm(id);
    // Runs only after the room has been replaced, so a failed load keeps the previously stored id.
    // The record is updated before the caller's callback, which can already read the new id.
    SceneCallback opened = [id, onSuccess](const SerializedScene& scene) {
        StoredScene::Opened(id);
        if (onSuccess) onSuccess(scene);
    };
    return Extensions::DownloadJsonRequest<SerializedJsonScene>(
        &form, getSceneUrl(), onFail,
        [onFail, opened](SerializedJsonScene record) { OnLoadedScene(record, onFail, opened); });
}

void SceneLoader::OnLoadedScene(const SerializedJsonScene& scene, const FailCallback& onFail,
                                const SceneCallback& onSuccess) {
    if (scene.sceneData.empty()) {
        if (onFail) onFail("No data found in scene");
        return;
    }
    // Parsed into a local snapshot, so that both failure exits are passed before anything in the
    // room changes.
    SerializedScene snapshot;
    std::string error;
    if (!SerializedScene::FromJson(scene.sceneData, snapshot, error)) {
        Log::Warning(error);
        if (onFail) onFail(error);
        return;
    }
    RuntimeUndo::ClearHistory(true, true);
    EmptyRoom();
    snapshot.UnpackToScene();
    ChooseSeries(snapshot);
    if (onSuccess) onSuccess(snapshot);
}

void SceneLoader::EmptyRoom() {
    // Destruction waits for the end of the frame; until then the old products
    // are switched off and off their surfaces, so the new ones neither stand
    // on them nor make way for them.
    std::vector<Product*> old = Product::all;
    // Loops over a copy, so Product::all may change as products are switched off. All are off
    // before the first is destroyed.
    for (Product* p : old) {
        if (SurfaceCollider* col = p->surfaceCollider()) col->Unregister();
        p->gameObject()->SetActive(false);
    }
    for (Product* p : old) {
        // A product inside another one goes with its root object.
        Transform* up = p->transform()->parent();
        // The search starts at the parent because a search from the product's own object would
        // find the product itself.
        if (up && up->gameObject()->GetComponentInParent<Product>()) continue;
        World::Current().Destroy(p->gameObject());
    }
}

void SceneLoader::ChooseSeries(const SerializedScene& scene) {
    Dealer* dealer = Dealer::instance();
    if (!dealer) return;
    // Zero means that no series was stored. An unknown non-zero id leaves the current series alone
    // and does not fall back to the products.
    if (scene.seriesID != 0) {
        if (const Dealer::Data::Series* series = dealer->GetSeriesByID(scene.seriesID))
            series->Set();
        else
            Log::Info("Series is null for seriesId: " + std::to_string(scene.seriesID));
        return;
    }
    if (!scene.products.empty()) {
        Log::Warning("SeriesID not set for scene. Attempting to find sceneID based on first product...");
        // Only the first product is looked up; when no series lists its key, the later products
        // are not tried.
        if (const Dealer::Data::Series* series = dealer->GetSeriesByProductKey(scene.products.front().productKey)) {
            Log::Warning("Found " + series->key);
            series->Set();
        }
        if (!Dealer::Data::Series::current()) Log::Warning("Finding series failed.");
        return;
    }
    Log::Warning(
        "SeriesID not set for scene, and no products exist in scene to search for. Can't find series. Selecting first");
    // With an empty series list the current choice stays as it is.
    if (!dealer->data.series.empty()) dealer->data.series.front().Set();
}
