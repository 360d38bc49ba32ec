/*
 * Measures what one frame of the interface costs while a long list and an open console are on
 * screen. An in-process transport answers the requests, so no network time enters the figures. The
 * set-up ticks the world until the country selector shows, fills the log and opens the console.
 * Only then does the timed loop run, with a tick and a draw list per pass.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/LocalHttpTransport.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "ui/Console.h"
#include "ui/StartupState.h"

namespace {

// Puts a comma before every entry but the first, so a count of 2 gives two objects with IDs 1 and
// 2, and a count of 0 gives an empty array.
std::string Countries(int count) {
    std::string list;
    for (int i = 1; i <= count; ++i)
        list += std::string(i > 1 ? "," : "") + R"({"name": "Country number )" + std::to_string(i) + R"(", "ID": )" +
                std::to_string(i) + R"(, "dealerMail": "shop@dealer.example", "languageID": 1})";
    return R"({"success": true, "status": "OK", "country": [)" + list + "]}";
}

// One frame of the interface (layout, pointer events, draw list) with the
// country selector listing 200 countries and the console open with 101
// entries, the pointer moving over the list.
void BM_InterfaceFrame(benchmark::State& state) {
    Log::SetEcho(false);
    // The process id in the name keeps runs going on side by side from sharing a settings file.
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("skarvo-bench-ui-" + std::to_string(::getpid()) + ".json");
    StoredSettings::SetPath(prefs.string());
    Screen::Set(1280, 720, 96);
    auto world = std::make_unique<World>(SKARVO_SOURCE_DIR "/content");
    const std::string countries = Countries(200);
    HttpClient::Current().SetTransport(std::make_unique<LocalHttpTransport>([&](const HttpRequest& r) {
        if (r.url().find("getCountries") != std::string::npos) return HttpResponse::Ok(countries);
        return HttpResponse::Ok(R"({"success": true, "status": "OK", "variables": []})");
    }));
    GameObject* t = world->assets().LoadTemplate("ui/interface.json");
    if (!t) {
        state.SkipWithError("the interface does not load");
        return;
    }
    world->Instantiate(t);
    // Start-up takes several frames; the limit of 300 turns a start that never gets there into a
    // reported error instead of an endless loop.
    for (int i = 0; i < 300 && StartupState::Current() != StartupState::Step::CountrySelector; ++i)
        world->Tick();
    if (StartupState::Current() != StartupState::Step::CountrySelector) {
        state.SkipWithError("the country selector did not open");
        return;
    }
    Console* console = world->FindObjectOfType<Console>(true);
    for (int i = 0; i < 150; ++i)
        Log::Info("Console line " + std::to_string(i) + " with a little more text");
    console->SetOpen(true);
    for (int i = 0; i < 30; ++i)
        world->Tick();

    int frame = 0;
    size_t quads = 0;
    for (auto _ : state) {
        // Sweeps x from 400 to 790 in steps of 10: frame 39 gives 790 and frame 40 is back at 400.
        Input::SetMousePosition({400.0f + (frame % 40) * 10.0f, 300.0f});
        world->Tick(1.0f / 60);
        UIDrawList list = BuildDrawList();
        quads = list.quads.size();
        benchmark::DoNotOptimize(list);
        ++frame;
    }
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["consoleEntries"] = static_cast<double>(console->msgs.size());
    // The world goes first, so that a setting stored during its teardown still lands in the
    // temporary file, which is removed last.
    world.reset();
    StoredSettings::SetPath("");
    std::filesystem::remove(prefs);
}
BENCHMARK(BM_InterfaceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
