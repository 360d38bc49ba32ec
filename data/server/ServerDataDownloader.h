#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

namespace Ombrix::ServerUtilities {

class ServerDataObject;

// Downloads a list of data sets one after the other (or all at once) and
// reports overall progress, each failure and the successful end through
// authored events.
class ServerDataDownloader : public Component {
    SKARVO_TYPE(ServerDataDownloader, Component)

public:
    using StringEvent = Event<std::string>;
    using FloatEvent = Event<float>;

    // The downloader that woke last.
    static ServerDataDownloader* instance();

    bool downloadOnStart = true;
    bool downloadSimultaneusly = false;
    bool stopOnError = true;
    std::vector<Ref<ServerDataObject>> serverDataObjects;
    Event<> onSuccess;
    FloatEvent onProgress;
    StringEvent onError;

    // Starts a run in the configured mode; ignored while one is running.
    void Download();
    void DownloadSimultaneusly();
    void DownloadOneByOne();

    bool busy() const { return _busy; }

    void Awake() override;
    void Start() override;
    void Reflect(Reflector& r) override;

private:
    void BeginRun();
    void StartOne(size_t index, bool oneByOne);
    void DownloadNext();
    void OneByOneSuccess();
    void OneByOneError(const std::string& error);
    void OnSimultaneusSuccess();
    void OnSimultaneusError(const std::string& error, size_t index);
    void CheckIfFinished();
    void OnProgressChanged(const ServerDataObject* set, float progress);
    void AllFinished();

    bool _busy = false;
    bool _error = false;
    int32_t currentDownloadIndex = 0;
    std::map<const ServerDataObject*, float> sdoProgress;
    std::vector<bool> _failed;  // per index, this run (simultaneous mode)
    int _run = 0;               // callbacks of an earlier run are ignored
};

}  // namespace Ombrix::ServerUtilities
