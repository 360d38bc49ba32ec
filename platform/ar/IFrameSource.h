#pragma once
#include <string>

#include "platform/ar/ArFrame.h"

// Where camera frames come from: a device, a recorded video, or a test.
class IFrameSource {
public:
    virtual ~IFrameSource() = default;
    virtual bool IsOpen() const = 0;
    // The next frame; false at the end of a file or when the device fails.
    virtual bool Read(ArFrame& frame) = 0;
    virtual std::string Description() const = 0;
    // Why the last Read gave no frame; empty at a plain end.
    virtual std::string Error() const { return {}; }
};
