// The module's entry point, resolved by ArTrackerLoader after dlopen.
#include <algorithm>

#include "artracker/ArucoMarkerDetector.h"
#include "artracker/CharucoCalibration.h"
#include "artracker/MarkerSheet.h"
#include "artracker/VideoCaptureFrameSource.h"
#include "platform/ar/ArTrackerModule.h"

namespace {
// Gives the loader a table of functions that make a marker detector, open a frame source, write a
// marker sheet and calibrate a camera. Calibration pulls frames from a source of its own, hands
// spaced ones to a CharucoCalibration and solves once enough are accepted or the frames run out.
// The table has static storage, so the pointer handed out holds for as long as the module stays
// loaded.
std::unique_ptr<IMarkerDetector> CreateDetector() {
    return std::make_unique<ArucoMarkerDetector>();
}

std::unique_ptr<IFrameSource> OpenSource(const std::string& source) {
    return std::make_unique<VideoCaptureFrameSource>(source);
}

// A recording is read through once, its views spread over it; a camera for
// up to half a minute, a view every third of a second.
bool CalibrateCamera(const std::string& name, CameraIntrinsics& out, double& rmsPixels, int& views,
                     std::string& error) {
    VideoCaptureFrameSource source(name);
    source.ReadEveryFrame();
    if (!source.IsOpen()) {
        error = source.Error().empty() ? "cannot open " + name : source.Error();
        return false;
    }
    const bool device = source.IsDevice();
    const long long frames = device ? 900 : (source.frameCount() > 0 ? std::min(source.frameCount(), 3000LL) : 3000);
    // A recording of 1200 frames gets 1200 / 40 = 30 frames between views; one of fewer than 40
    // frames would get 0, which is raised to 1.
    const int enough = device ? 25 : 40, apart = device ? 10 : int(std::max(1LL, frames / enough));
    CharucoCalibration calibration;
    ArFrame frame;
    // Starting at -apart lets frame 0 qualify as a view.
    int last = -apart;
    int read = 0;
    for (int i = 0; i < frames && calibration.views() < enough; ++i, ++read) {
        if (!source.Read(frame)) break;
        // Only an accepted view moves `last`, so after a rejected frame the very next one is
        // tried.
        if (i - last >= apart && calibration.AddView(frame)) last = i;
    }
    views = calibration.views();
    if (read == 0) {
        error = source.Error().empty() ? "no frame from " + name : source.Error();
        return false;
    }
    return calibration.Solve(out, rmsPixels, error);
}

const ArTrackerModule kModule{ArTrackerModule::kVersion, &CreateDetector, &OpenSource, &MarkerSheet::Write,
                              &CalibrateCamera};
}  // namespace

extern "C" __attribute__((visibility("default"))) const ArTrackerModule* skarvo_artracker_module() {
    return &kModule;
}
