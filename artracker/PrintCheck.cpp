/*
 * Compares the side lengths of the markers detected in a picture with the pixels they should span
 * at the given resolution, and averages the ratios into one print scale.
 */
#include "artracker/PrintCheck.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "artracker/ArucoMarkerDetector.h"

PrintCheck::Result PrintCheck::Measure(const ArFrame& picture, double dotsPerInch,
                                       const std::vector<PrintedMarker>& sheet) {
    std::map<int, double> sizes;  // metres, by marker id
    for (const PrintedMarker& m : sheet) {
        sizes[m.markerId] = m.printedSize;
        for (const BoardSquare& q : m.boardSquares)
            sizes[q.markerId] = q.size;
    }
    ArucoMarkerDetector detector;
    // Only ids and corners are used below, so a nominal lens will do and no sizes are passed.
    const CameraIntrinsics lens = CameraIntrinsics::FromFieldOfView(picture.width, picture.height, 45);
    double sum = 0;
    int count = 0;
    for (const MarkerObservation& o : detector.Detect(picture, lens, nullptr)) {
        auto size = sizes.find(o.id);
        if (size == sizes.end()) continue;
        double side = 0;
        // The modulo closes the square; the quarters add up to the mean side.
        for (int i = 0; i < 4; ++i)
            side += Vector2::Distance(o.corners[i], o.corners[(i + 1) % 4]) / 4;
        // A 0.15 m marker at 300 dpi should span 1772 pixels; 1683 measured gives 0.95.
        sum += side / (size->second / 0.0254 * dotsPerInch);
        ++count;
    }
    Result r;
    if (count == 0) {
        r.problem = "no marker of the sheet found";
        return r;
    }
    r.found = true;
    r.scale = sum / count;
    // Scales from 0.97 to 1.03 pass; 0.95 is reported as 95 %.
    if (std::abs(r.scale - 1) > kTolerance) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "the sheet was printed at %.0f %% of its size: print it at 100 %% (actual size)", r.scale * 100);
        r.problem = text;
    }
    return r;
}
