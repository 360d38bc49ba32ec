#pragma once
#include <memory>

#include "platform/ar/IFrameSource.h"

namespace cv {
class VideoCapture;
}

// Frames from a camera device (V4L2: "0", "/dev/video0"), a video file, or an
// image sequence (a printf pattern such as "frames/%04d.png").
class VideoCaptureFrameSource : public IFrameSource {
public:
    explicit VideoCaptureFrameSource(const std::string& source, int width = 1280, int height = 720);
    ~VideoCaptureFrameSource() override;

    bool IsOpen() const override;
    bool Read(ArFrame& frame) override;
    std::string Description() const override { return _source; }
    std::string Error() const override { return _error; }
    bool IsDevice() const { return _device; }

    // Whether `source` names a camera device rather than a file.
    static bool NamesDevice(const std::string& source);

private:
    static bool MissingFile(const std::string& source);
    bool Refuse(long long width, long long height);

    std::string _source;
    std::string _error;
    bool _device = false;
    std::unique_ptr<cv::VideoCapture> _capture;
};
