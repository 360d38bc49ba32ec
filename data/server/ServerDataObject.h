#pragma once
#include <functional>
#include <string>

#include "data/server/RequestCallbacks.h"
#include "platform/scene/Asset.h"

namespace Ombrix::ServerUtilities {

// Base of every downloadable data set: an authored data object that knows
// its address, posts its form and keeps the last downloaded record for the
// whole run. The flags are run-time state, never stored.
class ServerDataObject : public Asset {
    SKARVO_TYPE(ServerDataObject, Asset)

public:
    bool IsDownloaded() const { return _isDownloaded; }
    bool IsDownloading() const { return _isDownloading; }

    virtual std::string url() const = 0;
    virtual void Clear() = 0;
    // The three-argument form without progress.
    virtual void Download(FailCallback onFail, SuccessCallback onSuccess);
    virtual void Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) = 0;
    // Failure is logged as a warning and reported as false.
    void Download(std::function<void(bool)> onFinish = {});

protected:
    void SetDownloaded(bool value) { _isDownloaded = value; }
    void SetDownloading(bool value) { _isDownloading = value; }

private:
    bool _isDownloaded = false;
    bool _isDownloading = false;
};

}  // namespace Ombrix::ServerUtilities
