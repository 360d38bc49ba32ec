/*
 * Takes the scene id and dealer id from host-page messages and keeps them in static strings that
 * other code reads directly. Awake binds the two messages to this object's name, and OnDestroy
 * unbinds them. LoadFromWeb stores the caller's callback and marks the loader busy. The attributes
 * or time-out message then ends the wait through Finish, which runs the callback.
 */
#include "data/scene/ExternalSceneIDLoader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/scene/GameObject.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/ReachProbe.h"
#include "platform/ui/UILabel.h"

SKARVO_DEFINE_TYPE(ExternalSceneIDLoader)

namespace {
// The ids are static and outlive the component, so a world reset has to empty them. The constant
// exists only to register that hook during static initialisation.
const bool g_resetHook = [] {
    World::AddResetHook([] {
        ExternalSceneIDLoader::sceneID.clear();
        ExternalSceneIDLoader::dealerID.clear();
    });
    return true;
}();

// Keeps empty parts: "a&&b" gives "a", "" and "b", and an empty text gives one empty part. "id="
// therefore still splits into two parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}
}  // namespace

void ExternalSceneIDLoader::Awake() {
    const std::string& target = gameObject()->name;
    // The handlers hold a Ref and test it on each message instead of capturing a bare pointer to
    // the component.
    Ref<ExternalSceneIDLoader> self(this);
    _attributesOp = HostPage::RegisterOperation(target, "GetAttributes", [self](const std::string& arg) {
        if (auto* l = self.get()) l->GetAttributes(arg);
    });
    _timeoutOp = HostPage::RegisterOperation(target, "GetAttributesTimeout", [self](const std::string& arg) {
        int value = 0;
        // Text that is not a number leaves 0. Clamping before the cast stops wrap-around: "300"
        // becomes 127, not 44.
        std::from_chars(arg.data(), arg.data() + arg.size(), value);
        if (auto* l = self.get()) l->GetAttributesTimeout(static_cast<int8_t>(std::clamp(value, -128, 127)));
    });
}

void ExternalSceneIDLoader::OnDestroy() {
    HostPage::UnregisterOperation(_attributesOp);
    HostPage::UnregisterOperation(_timeoutOp);
}

void ExternalSceneIDLoader::LoadFromWeb(std::function<void()> finished) {
    // The page answers once: a wait after its answer (a time-out too) would never end.
    if (busy || receivedAttribs || _answered) {
        if (finished) finished();
        return;
    }
    onFinished = std::move(finished);
    busy = true;
    // Only a wait that really starts clears the ids; those that arrived before the first call
    // survive through the early return above.
    sceneID.clear();
    dealerID.clear();
    if (downloadLabel) downloadLabel->SetText(downloadText.Value());
}

void ExternalSceneIDLoader::GetAttributes(const std::string& param) {
    SKARVO_REACHED("ExternalSceneIDLoader");
    Log::Info("Attributes received: " + param, this);
    for (const std::string& piece : Split(param, '&')) {
        if (piece.empty()) continue;
        std::vector<std::string> pair = Split(piece, '=');
        // "id=a=b" splits into three parts and is skipped with a warning, while the remaining
        // pieces are still read.
        if (pair.size() != 2) {
            Log::Warning("Can't parse param " + piece, this);
            continue;
        }
        if (pair[0] == "id") {
            Log::Info("found id " + pair[1], this);
            // An empty value counts as received but does not overwrite the id.
            receivedAttribs = true;
            if (!pair[1].empty()) sceneID = pair[1];
        } else if (pair[0] == "dealer") {
            Log::Info("found dealer " + pair[1], this);
            receivedAttribs = true;
            if (!pair[1].empty()) dealerID = pair[1];
        }
    }
    // Set before Finish, so a callback that calls LoadFromWeb again is answered at once.
    _answered = true;
    Finish();
}

void ExternalSceneIDLoader::GetAttributesTimeout(int8_t id) {
    if (receivedAttribs) return;
    _answered = true;
    Log::Warning("Load sceneID " + std::to_string(id) + " failed with message: GetAttributes Timeout", this);
    Finish();
}

void ExternalSceneIDLoader::Finish() {
    // The state is reset before the call, so the callback may re-enter this object, and a second
    // Finish has nothing to run.
    std::function<void()> finished = std::move(onFinished);
    onFinished = nullptr;
    busy = false;
    if (finished) finished();
}

void ExternalSceneIDLoader::ClearDealerIfStringContains(const std::string& errorMessage) {
    std::string lower = errorMessage;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("dealer") != std::string::npos) dealerID.clear();
}

void ExternalSceneIDLoader::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("testAttributes", testAttributes);
    r.Field("downloadLabel", downloadLabel);
    r.Field("downloadText", downloadText);
}
