#pragma once
#include <string>
#include <utility>

#include "data/server/Extensions.h"
#include "data/server/ServerDataObject.h"
#include "data/server/WWWFormPlus.h"
#include "platform/scene/Reflector.h"

namespace Ombrix::ServerUtilities {

// A data set whose answer is a T record. `data` holds the record of the
// last successful download (until then, the authored copy); a failed
// download leaves it as it was.
template <class T>
class ServerDataObjectOf : public ServerDataObject {
public:
    using DataType = T;

    T data;
    // False once Clear() has dropped the record, until the next download.
    bool hasData() const { return _hasData; }

    void Clear() override {
        data = T{};
        _hasData = false;
    }

    using ServerDataObject::Download;
    void Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) override {
        SetDownloading(true);
        SetDownloaded(false);
        WWWFormPlus form = GetWWWForm();
        std::string address = url();
        FailCallback failed = [this, onFail](const std::string& error) {
            SetDownloading(false);
            SetDownloaded(false);
            if (onFail) onFail(error);
        };
        RoutineHandle routine = Extensions::DownloadJsonRequest<T>(
            &form, address, failed,
            [this, onSuccess](T record) {
                data = std::move(record);
                _hasData = true;
                SetDownloading(false);
                SetDownloaded(true);
                if (onSuccess) onSuccess();
            },
            std::move(onProgress));
        if (!routine) failed("The request could not be started");
    }

    virtual WWWFormPlus GetWWWForm() = 0;

    void Reflect(Reflector& r) override {
        ServerDataObject::Reflect(r);
        r.Field("data", data);
    }

private:
    bool _hasData = true;
};

}  // namespace Ombrix::ServerUtilities
