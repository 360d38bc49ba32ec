#pragma once
#include <functional>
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
    std::string MissingFile() const override { return _missing ? _source : std::string(); }
    bool IsDevice() const { return _device; }
    // Seconds on a steady clock; a test sets its own.
    void SetClock(std::function<double()> clock) { _clock = std::move(clock); }
    // Every frame of a recording in turn, not at its own rate (for reading it through once).
    void ReadEveryFrame() { _fps = 0; }
    // Frames in a recording, 0 when it does not say.
    long long frameCount() const { return _count; }

    // Whether `source` names a camera device rather than a file.
    static bool NamesDevice(const std::string& source);

private:
    static bool MissingFile(const std::string& source);
    bool Refuse(long long width, long long height);
    bool ToDueFrame();
    void Rewind();

    std::string _source;
    std::string _error;
    bool _device = false;
    bool _missing = false;
    std::unique_ptr<cv::VideoCapture> _capture;
    std::function<double()> _clock;
    double _fps = 0;       // a video's own rate; 0: one frame per read
    long long _count = 0;  // frames in the file, when it says
    long long _next = 0;   // the frame the next read decodes
    double _start = -1;    // clock time of frame 0
};
