/*
 * Runs the downloads of a list of data sets, one after another or all started together, and
 * reports through onProgress, onError and onSuccess. BeginRun resets the state and raises _run,
 * the number by which late callbacks recognise that their run is over. StartOne starts one set,
 * and its callbacks either advance the chain or call CheckIfFinished. Both ways end in AllFinished
 * unless stopOnError ends the run first. A start while _busy is set does nothing.
 */
#include "data/server/ServerDataDownloader.h"

#include "data/server/ServerDataObject.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace Ombrix::ServerUtilities {

SKARVO_DEFINE_TYPE(ServerDataDownloader)

ServerDataDownloader* ServerDataDownloader::instance() {
    return ClassInstance<ServerDataDownloader>::get();
}

void ServerDataDownloader::Awake() {
    ClassInstance<ServerDataDownloader>::Set(this);
}

void ServerDataDownloader::Start() {
    if (downloadOnStart) Download();
}

void ServerDataDownloader::Download() {
    if (downloadSimultaneusly)
        DownloadSimultaneusly();
    else
        DownloadOneByOne();
}

void ServerDataDownloader::BeginRun() {
    _busy = true;
    _error = false;
    sdoProgress.clear();
    // One flag for each set, by position in the list as it stands at the start of the run.
    _failed.assign(serverDataObjects.size(), false);
    ++_run;
}

void ServerDataDownloader::DownloadOneByOne() {
    if (_busy) return;
    BeginRun();
    currentDownloadIndex = 0;
    DownloadNext();
}

void ServerDataDownloader::DownloadSimultaneusly() {
    if (_busy) return;
    BeginRun();
    int run = _run;
    // A set that finishes or fails inside its own start can end this run, and an onSuccess handler
    // may begin another at once, so both conditions are tested before each start.
    for (size_t i = 0; i < serverDataObjects.size() && run == _run && _busy; ++i)
        StartOne(i, false);
    // Nothing to download finishes at once.
    if (run == _run && _busy) CheckIfFinished();
}

// Starts the data set at `index`; callbacks only act while this run and this
// component are alive (a scene change may destroy the downloader first).
void ServerDataDownloader::StartOne(size_t index, bool oneByOne) {
    Ref<ServerDataDownloader> self(this);
    int run = _run;
    auto current = [self, run]() -> ServerDataDownloader* {
        ServerDataDownloader* d = self.get();
        return d && d->_run == run && d->_busy ? d : nullptr;
    };
    // A run stopped by its first failure still reports every other failing
    // set once, until the next run starts.
    auto sameRun = [self, run]() -> ServerDataDownloader* {
        ServerDataDownloader* d = self.get();
        return d && d->_run == run ? d : nullptr;
    };
    ServerDataObject* set = serverDataObjects[index].get();
    // An empty entry counts as a failed set and follows the same stopOnError rule as a failed
    // download.
    if (!set) {
        std::string error =
            "No data set at position " + std::to_string(index) + " of " + (gameObject() ? gameObject()->name : name);
        if (oneByOne)
            OneByOneError(error);
        else
            OnSimultaneusError(error, index);
        return;
    }
    set->Download(
        [current, sameRun, oneByOne, index](const std::string& error) {
            // One by one, nothing else is under way when a run stops, so the stricter test fits.
            // Sets started together may still fail after _busy has dropped, hence sameRun.
            if (oneByOne) {
                if (ServerDataDownloader* d = current()) d->OneByOneError(error);
            } else if (ServerDataDownloader* d = sameRun()) {
                d->OnSimultaneusError(error, index);
            }
        },
        [current, oneByOne] {
            if (ServerDataDownloader* d = current()) {
                if (oneByOne)
                    d->OneByOneSuccess();
                else
                    d->OnSimultaneusSuccess();
            }
        },
        [current, set](float progress) {
            if (ServerDataDownloader* d = current()) d->OnProgressChanged(set, progress);
        });
}

void ServerDataDownloader::DownloadNext() {
    // An empty list meets this at index 0 and ends as a success.
    if (currentDownloadIndex >= static_cast<int32_t>(serverDataObjects.size())) {
        AllFinished();
        return;
    }
    StartOne(static_cast<size_t>(currentDownloadIndex), true);
}

void ServerDataDownloader::OneByOneSuccess() {
    ++currentDownloadIndex;
    DownloadNext();
}

void ServerDataDownloader::OneByOneError(const std::string& error) {
    _error = true;
    onError.Invoke(error);
    // Stopping here bypasses AllFinished, so neither its log line nor onSuccess follows.
    if (stopOnError) {
        _busy = false;
        return;
    }
    ++currentDownloadIndex;
    DownloadNext();
}

void ServerDataDownloader::OnSimultaneusSuccess() {
    CheckIfFinished();
}

void ServerDataDownloader::OnSimultaneusError(const std::string& error, size_t index) {
    if (index < _failed.size()) {
        // A second error from the same set in one run is ignored, so onError fires at most once
        // for it.
        if (_failed[index]) return;
        _failed[index] = true;
    }
    // Read before the handlers run, to tell an error that may end the run from one that came after
    // the stop.
    bool running = _busy;
    _error = true;
    onError.Invoke(error);
    if (!running) return;  // stopped earlier in this run
    if (stopOnError)
        _busy = false;
    else
        CheckIfFinished();
}

void ServerDataDownloader::CheckIfFinished() {
    // A set that failed in this run has finished too, so a run with failures
    // still comes to its end.
    for (size_t i = 0; i < serverDataObjects.size(); ++i) {
        ServerDataObject* set = serverDataObjects[i].get();
        bool failed = i < _failed.size() && _failed[i];
        // One set that is neither failed nor downloaded keeps the run open. With one downloaded,
        // one failed and one pending, the run ends when the pending one does, and it ends with
        // errors.
        if (!failed && !(set && set->IsDownloaded())) return;
    }
    AllFinished();
}

void ServerDataDownloader::OnProgressChanged(const ServerDataObject* set, float progress) {
    sdoProgress[set] = progress;
    if (serverDataObjects.empty()) return;
    float sum = 0;
    for (auto& [s, p] : sdoProgress)
        sum += p;
    // Divides by the whole list, so sets that have not reported count as 0: with four sets, one at
    // 1.0 and one at 0.5, the result is 0.375.
    onProgress.Invoke(sum / static_cast<float>(serverDataObjects.size()));
}

void ServerDataDownloader::AllFinished() {
    // Cleared before onSuccess is invoked, so a handler can start the next run straight away.
    _busy = false;
    // One failure in the run is enough to withhold onSuccess; the errors themselves were already
    // reported through onError.
    if (_error) {
        Log::Warning("Download finished with errors", this);
        return;
    }
    Log::Info("<color=lightblue>Downloads finished without errors</color>", this);
    onSuccess.Invoke();
}

// Lists the settings and events only; run state such as _busy and _failed is left out, as BeginRun
// sets it afresh.
void ServerDataDownloader::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("downloadOnStart", downloadOnStart);
    r.Field("downloadSimultaneusly", downloadSimultaneusly);
    r.Field("stopOnError", stopOnError);
    r.Field("serverDataObjects", serverDataObjects);
    r.Field("onSuccess", onSuccess);
    r.Field("onProgress", onProgress);
    r.Field("onError", onError);
    r.Method("Download", &ServerDataDownloader::Download);
    r.Method("DownloadSimultaneusly", &ServerDataDownloader::DownloadSimultaneusly);
    r.Method("DownloadOneByOne", &ServerDataDownloader::DownloadOneByOne);
}

}  // namespace Ombrix::ServerUtilities
