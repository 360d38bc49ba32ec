#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ar/IFrameSource.h"
#include "platform/ar/IMarkerDetector.h"
#include "platform/ar/PrintedMarker.h"

// What the tracker's OpenCV module hands out. The module is loaded at run
// time (ArTrackerLoader), so programs that never use AR do not map OpenCV.
struct ArTrackerModule {
    // Bumped whenever this table changes, so a stale module is refused.
    static constexpr int kVersion = 2;
    // The module's one exported symbol: extern "C" const ArTrackerModule* NAME().
    static constexpr const char* kEntryPoint = "skarvo_artracker_module";

    int version = kVersion;
    std::unique_ptr<IMarkerDetector> (*createDetector)() = nullptr;
    // A camera device ("0", "/dev/video0"), a video file or an image-sequence pattern.
    std::unique_ptr<IFrameSource> (*openSource)(const std::string& source) = nullptr;
    bool (*writeMarkerSheet)(const std::string& path, const std::vector<PrintedMarker>& markers,
                             std::string& error) = nullptr;
};
