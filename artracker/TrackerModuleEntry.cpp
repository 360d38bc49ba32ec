// The module's entry point, resolved by ArTrackerLoader after dlopen.
#include "artracker/ArucoMarkerDetector.h"
#include "artracker/MarkerSheet.h"
#include "artracker/VideoCaptureFrameSource.h"
#include "platform/ar/ArTrackerModule.h"

namespace {
std::unique_ptr<IMarkerDetector> CreateDetector() {
    return std::make_unique<ArucoMarkerDetector>();
}

std::unique_ptr<IFrameSource> OpenSource(const std::string& source) {
    return std::make_unique<VideoCaptureFrameSource>(source);
}

// Positional initialisers: their order has to follow the fields of ArTrackerModule.
const ArTrackerModule kModule{ArTrackerModule::kVersion, &CreateDetector, &OpenSource, &MarkerSheet::Write};
}  // namespace

// extern "C" keeps the name unmangled for lookup by string, and the visibility attribute exports
// it even in a build that hides symbols. The table is static, so the caller must not free it.
extern "C" __attribute__((visibility("default"))) const ArTrackerModule* skarvo_artracker_module() {
    return &kModule;
}
