// The mail's parts: the HTML body of a long bill, and the room's picture
// (off-screen render at 1280 x 720, read-back and JPEG encoding on the
// headless GL path; the encoding alone as its own figure), and the address
// check on a typed address that once backtracked for seconds ("x@" followed
// by "a." n times and "!"; 20 of them make the 43 characters).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/SkarvoProductOverview.h"
#include "data/server/Pricelist.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"
#include "ui/EmailBuilder.h"
#include "ui/EmailInterface.h"
#include "ui/ScreenShotter.h"

namespace {

// Times the building of the HTML text only; the price list and the bill are made once, outside the
// loop.
void BM_EmailBody(benchmark::State& state) {
    Log::SetEcho(false);
    const int lines = static_cast<int>(state.range(0));
    Pricelist prices;
    // The names hold an ampersand, which HTML has to escape. Odd lines get a text such as "S-1" in
    // the last field and even ones an empty string, so both cases occur.
    for (int i = 0; i < lines; ++i)
        prices.data.item.push_back({"Wall module " + std::to_string(i) + " cm & more", i, 2,
                                    std::to_string(39800000 + i), 100 + i, i % 2 ? "S-" + std::to_string(i) : ""});
    SkarvoProductOverview bill(std::vector<SkarvoProduct*>{}, {}, {}, {}, nullptr, nullptr);
    for (int i = 0; i < lines; ++i)
        bill.products.push_back({std::to_string(39800000 + i), 1 + i % 4, 100 + i, {}});
    size_t size = 0;
    for (auto _ : state) {
        std::string body = EmailBuilder::GenerateBody(&prices, bill);
        size = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EmailBody)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_ValidateEmail(benchmark::State& state) {
    std::string address = "x@";
    for (int64_t i = 0; i < state.range(0); ++i)
        address += "a.";
    address += "!";
    for (auto _ : state)
        benchmark::DoNotOptimize(EmailInterface::ValidateEmail(address));
}
BENCHMARK(BM_ValidateEmail)->Arg(20)->Arg(125)->Unit(benchmark::kMicrosecond);

// Sets up context, backend, screen and scene in that order, since each step needs the one before.
// If any step fails, `world` stays null and `error` carries the reason, so callers have one thing
// to test.
struct HeadlessRoom {
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<World> world;
    std::string error;

    HeadlessRoom() {
        Log::SetEcho(false);
        context = HeadlessContext::Create(error);
        if (!context) return;
        std::unique_ptr<GLRenderBackend> backend = GLRenderBackend::Create(error);
        if (!backend) {
            context.reset();
            return;
        }
        Graphics::SetBackend(std::move(backend));
        Screen::Set(1280, 720, 96);
        world = std::make_unique<World>(std::string(SKARVO_SOURCE_DIR) + "/content");
        // A scene that fails to load takes the world with it, and the loop below then does not
        // tick.
        if (!world->LoadScene("room/room.json", &error)) world.reset();
        for (int i = 0; world && i < 3; ++i)
            world->Tick(1.0f / 60);
    }
    // The world goes first, while its backend is still there, and then the backend. The context is
    // declared first and so is destroyed last, after this body, because GL objects must be
    // released while their context exists.
    ~HeadlessRoom() {
        world.reset();
        Graphics::SetBackend(nullptr);
    }
};

void BM_ScreenshotJpg(benchmark::State& state) {
    HeadlessRoom room;
    if (!room.world) {
        state.SkipWithError(("no headless rendering: " + room.error).c_str());
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> jpg = ScreenShotter::SnapJpg(1280, 720, 95);
        size = jpg.size();
        // This tick lies inside the timed loop, so a frame of the room is part of the figure.
        room.world->Tick(1.0f / 60);  // the temporary camera goes at the end of the frame
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ScreenshotJpg)->Unit(benchmark::kMillisecond)->Iterations(20);

// The encoding alone, of a rendered frame.
void BM_ScreenshotJpgEncode(benchmark::State& state) {
    HeadlessRoom room;
    if (!room.world) {
        state.SkipWithError(("no headless rendering: " + room.error).c_str());
        return;
    }
    // Rendered once, so the loop encodes the same pixels each time and includes neither rendering
    // nor read-back.
    std::unique_ptr<Texture2D> picture = ScreenShotter::Snap(1280, 720);
    if (!picture) {
        state.SkipWithError("nothing rendered");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(picture->EncodeToJPG(95));
}
BENCHMARK(BM_ScreenshotJpgEncode)->Unit(benchmark::kMillisecond);

}  // namespace
