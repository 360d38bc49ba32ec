// Arbitrary text as the start-up attributes the embedding page sends
// ("id=...&dealer=..."), delivered to a waiting loader.
#include <cstdint>
#include <string>

#include "data/scene/ExternalSceneIDLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Log::SetEcho(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    World world;
    auto* loader = world.CreateGameObject("ExternalSceneIDLoader")->AddComponent<ExternalSceneIDLoader>();
    bool finished = false;
    loader->LoadFromWeb([&] {
        finished = true;
    });
    loader->GetAttributes(text);
    Check(finished && !loader->isBusy());
    // A value is one piece of the text: never holds a separator.
    Check(ExternalSceneIDLoader::sceneID.find('&') == std::string::npos);
    Check(ExternalSceneIDLoader::dealerID.find('&') == std::string::npos);
    ExternalSceneIDLoader::ClearDealerIfStringContains(text);
    return 0;
}
