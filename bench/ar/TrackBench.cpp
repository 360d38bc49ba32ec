#include <benchmark/benchmark.h>

#include "artracker/ArucoMarkerDetector.h"
#include "artracker/SyntheticMarkerScene.h"
#include "platform/ar/MarkerTracker.h"

// Detection and pose of one marker in a 1280x720 grey frame, with the filter
// and the squares printed beside it looked for as its board.
static void BM_TrackFrame(benchmark::State& state) {
    SyntheticMarkerScene scene;
    scene.markerId = 5;
    scene.pose.position = {0.08f, -0.04f, 0.8f};
    scene.pose.rotation = Quaternion::Euler(30, -15, 10) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
    ArFrame frame = scene.Render();
    MarkerTracker tracker(std::make_unique<ArucoMarkerDetector>());
    tracker.SetIntrinsics(scene.intrinsics);
    TrackerRecord& record =
        tracker.AddMarker(5, scene.markerSize, {{10, 0.042f, -0.072f, -0.136f}, {11, 0.042f, 0, -0.136f}});
    for (auto _ : state) {
        tracker.ProcessFrame(frame);
        benchmark::DoNotOptimize(record.last.pose);
    }
    if (!IsFoundState(record.state)) state.SkipWithError("marker not found");
}
BENCHMARK(BM_TrackFrame)->Unit(benchmark::kMillisecond);
