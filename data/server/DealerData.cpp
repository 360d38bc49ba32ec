/*
 * Keeps one current series for the whole program, fetches a dealer record's two pictures, and
 * keeps its excluded materials both as a stored list and as a lookup set. The current series and
 * its event sit in function statics that a world reset clears. The picture downloads chain through
 * their own callbacks, with downloadProgess remembering how far the chain has come. The set is
 * built from the list after loading or on first use, and replaces the list before saving.
 */
#include "data/server/DealerData.h"

#include <algorithm>
#include <optional>

#include "data/server/ImageDownloader.h"
#include "platform/render/UIImage.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using Ombrix::ServerUtilities::ImageDownloader;

namespace {
std::optional<DealerData::Series>& Current() {
    static std::optional<DealerData::Series> current;
    return current;
}
Event<>& ChangedEvent() {
    static Event<> event;
    return event;
}

// Registered during static initialisation; the bool exists only to run the lambda. Listeners are
// removed without being told that the series is gone.
const bool g_resetHook = [] {
    World::AddResetHook([] {
        Current().reset();
        ChangedEvent().RemoveAllListeners();
    });
    return true;
}();
}  // namespace

const DealerData::Series* DealerData::Series::current() { return Current() ? &*Current() : nullptr; }

void DealerData::Series::SetCurrent(const Series* series) {
    auto& cur = Current();
    // With null this returns when nothing is current, otherwise when the contents match, so
    // listeners hear of real changes only.
    if (!series ? !cur : (cur && *cur == *series)) return;
    if (series)
        cur = *series;
    else
        cur.reset();
    // Raised after the store, so a listener that calls current() sees the new value.
    ChangedEvent().Invoke();
}

Event<>& DealerData::Series::onChanged() { return ChangedEvent(); }

void DealerData::Series::Set() const {
    Log::Info("Set current series: " + key + ", " + std::to_string(serieID));
    SetCurrent(this);
}

void DealerData::DownloadTexture(std::function<void()> onFinish) {
    std::string address;
    std::shared_ptr<UIImage>* target = nullptr;
    while (!target) {
        // 0 means the splash picture is next, 1 the logo, 2 finished. With an empty splashImageUrl
        // and a set logoUrl, one call goes 0 to 1 without a target, then 1 to 2 and fetches the
        // logo.
        if (downloadProgess >= 2) {
            if (onFinish) onFinish();
            return;
        }
        bool splash = downloadProgess == 0;
        // Counted before the request starts, so a failed picture is passed over when the error
        // callback continues the chain.
        ++downloadProgess;
        address = splash ? splashImageUrl : logoUrl;
        if (!address.empty()) target = splash ? &splashImage : &logo;
    }
    ImageDownloader::Download(
        address,
        [this, target, onFinish](std::shared_ptr<UIImage> texture) {
            *target = std::move(texture);
            DownloadTexture(onFinish);
        },
        [this, onFinish](const std::string& error) {
            Log::Warning(error);
            DownloadTexture(onFinish);
        });
}

const std::unordered_set<std::string>& DealerData::MaterialExcludes() const {
    if (!_materialExcludes) _materialExcludes.emplace(materialExcludes.begin(), materialExcludes.end());
    return *_materialExcludes;
}

std::unordered_set<std::string>& DealerData::MaterialExcludes() {
    // The cast picks the const overload, which builds the set; without it this method would call
    // itself endlessly.
    static_cast<const DealerData&>(*this).MaterialExcludes();
    return *_materialExcludes;
}

void DealerData::OnAfterDeserialize() { _materialExcludes.emplace(materialExcludes.begin(), materialExcludes.end()); }

void DealerData::OnBeforeSerialize() {
    // Without a set the list is still the only copy, and writing back would have nothing to write
    // from.
    if (!_materialExcludes) return;
    materialExcludes.assign(_materialExcludes->begin(), _materialExcludes->end());
    std::sort(materialExcludes.begin(), materialExcludes.end());  // a stable written form
}
