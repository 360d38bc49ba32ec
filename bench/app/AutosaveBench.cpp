// What the autosave does on the main thread once changes have settled: the
// furnished showroom packed into its snapshot and written beside the
// settings (a file written aside and renamed). The argument is the number of
// products the demo arrangement is repeated up to (0: as authored).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/DemoArrangement.h"
#include "app/RoomAutosave.h"
#include "core/Product.h"
#include "data/scene/SerializedScene.h"
#include "platform/render/Graphics.h"
#include "platform/scene/World.h"
#include "platform/system/Guid.h"
#include "platform/system/Log.h"
#include "platform/system/StoredFile.h"
#include "platform/system/StoredSettings.h"
#include "platform/window/Screen.h"

namespace {

void BM_AutosaveWrite(benchmark::State& state) {
    namespace fs = std::filesystem;
    Log::SetEcho(false);
    Graphics::SetBackend(nullptr);
    Screen::Set(1280, 720, 96);
    const fs::path folder = fs::temp_directory_path() / ("skarvo-autosave-bench-" + Guid::NewGuid());
    StoredSettings::SetPath((folder / "settings.json").string());
    {
        World world(std::string(SKARVO_SOURCE_DIR) + "/content");
        std::string error;
        if (!world.LoadScene("room/room.json", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (DemoArrangement* arrangement = world.FindObjectOfType<DemoArrangement>())
            arrangement->productTarget = static_cast<int32_t>(state.range(0));
        for (int i = 0; i < 3; ++i)
            world.Tick(1.0f / 60);
        size_t bytes = 0;
        for (auto _ : state) {
            std::string text = SerializedScene::PackFromScene().ToJson();
            bytes = text.size();
            if (!StoredFile::Write(RoomAutosave::kName, text)) state.SkipWithError("the snapshot was not written");
        }
        state.counters["products"] = static_cast<double>(DemoArrangement::ActiveProductCount());
        state.counters["bytes"] = static_cast<double>(bytes);
    }
    StoredSettings::SetPath("");
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_AutosaveWrite)->Arg(0)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
