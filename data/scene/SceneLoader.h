#pragma once
#include <functional>
#include <string>

#include "data/scene/SerializedScene.h"
#include "data/server/RequestCallbacks.h"
#include "data/server/WWWFormPlus.h"
#include "platform/scene/RoutineHandle.h"

class Reflector;

// Reopens a configuration stored by the service: fetches its snapshot by
// scene id, replaces the room with it (and forgets the undo history) and
// chooses the matching series. A snapshot that cannot be read leaves the
// room as it was.
class SceneLoader {
public:
    using FailCallback = Ombrix::ServerUtilities::FailCallback;
    using SceneCallback = std::function<void(const SerializedScene&)>;

    // The endpoint's answer, beside the envelope.
    struct SerializedJsonScene {
        std::string sceneData;
        void Reflect(Reflector& r);
    };

    static std::string getSceneUrl();
    static Ombrix::ServerUtilities::WWWFormPlus GetWWWForm(const std::string& id);
    static RoutineHandle LoadFromId(const std::string& id, FailCallback onFail, SceneCallback onSuccess);
    static void OnLoadedScene(const SerializedJsonScene& scene, const FailCallback& onFail,
                              const SceneCallback& onSuccess);

    // Every placed product switched off now and destroyed at the end of the frame.
    static void EmptyRoom();

private:
    static void ChooseSeries(const SerializedScene& scene);
};
