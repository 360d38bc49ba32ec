// The whole AR frame of the demo room in headless GL: track the marker in a
// 1280x720 camera frame, upload the frame as the video texture, render the
// AR camera and read the picture back.
#include <benchmark/benchmark.h>

#include "ar/ARButton.h"
#include "ar/SkarvoMarker.h"
#include "artracker/SyntheticMarkerScene.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/ar/SyntheticFrameSource.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"

// Measures one AR turn from camera picture to finished pixels, with rendered marker pictures
// standing in for a camera. Setup runs in a fixed order: GL context, backend, room, marker
// pictures, frame source, then a click on an AR button made for the purpose. Only the tick and the
// capture are timed. A missing context, backend, room or tracking session ends the run with an
// error in place of a time.
static void BM_ArFrame(benchmark::State& state) {
    Log::SetEcho(false);
    std::string error;
    auto context = HeadlessContext::Create(error);
    auto backend = context ? GLRenderBackend::Create(error) : nullptr;
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    Graphics::SetBackend(std::move(backend));
    Screen::Set(1280, 720, 96);
    {
        // This World ends with the enclosing block, before the backend is taken out at the bottom;
        // `context` belongs to the whole function and outlives both.
        World world(std::string(SKARVO_SOURCE_DIR) + "/content");
        if (!world.LoadScene("room/room.json", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 3; ++i)
            world.Tick(1.0f / 60);
        SyntheticMarkerScene scene;
        scene.markerId = 1;
        scene.pose.position = {0.0f, 0.15f, 1.6f};
        scene.pose.rotation = Quaternion::Euler(-55, 0, 0) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
        std::vector<ArFrame> frames;
        // Four pictures share one pose and differ only in their seed, 1 to 4. Rendering them here
        // keeps that cost out of the timing.
        for (int i = 0; i < 4; ++i) {
            scene.seed = uint32_t(i + 1);
            frames.push_back(scene.Render());
        }
        MarkerTracking* tracking = MarkerTracking::instance();
        if (!tracking) {
            state.SkipWithError("the room has no AR session");
            return;
        }
        tracking->SetSource(std::make_unique<SyntheticFrameSource>(std::move(frames), true));
        auto* button = world.CreateGameObject("AR Button")->AddComponent<ARButton>();
        SkarvoMarker::SetActiveMarkers(-1);
        button->OnClick();
        // The first tick after the click runs outside the timed loop.
        world.Tick(1.0f / 60);
        std::vector<uint8_t> pixels;
        for (auto _ : state) {
            world.Tick(1.0f / 60);
            FrameCapture::Capture(1280, 720, pixels);
        }
        // Checked after the loop, since times taken without a tracked marker would not stand for
        // the AR frame.
        if (!SkarvoMarker::isTrackingAnything()) state.SkipWithError("the marker was not tracked");
        state.counters["drawn"] = Graphics::stats().drawCalls;
    }
    Graphics::SetBackend(nullptr);
}
BENCHMARK(BM_ArFrame)->Unit(benchmark::kMillisecond);
