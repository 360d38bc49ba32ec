/*
 * Reads frames from a camera, a video file or numbered images through one cv::VideoCapture and
 * delivers each as tightly packed grey and RGB bytes. The constructor picks the backend from the
 * form of the source string and doesn't throw on an OpenCV error, so callers learn of a failed
 * open from IsOpen or a false Read.
 */
#include "artracker/VideoCaptureFrameSource.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

bool VideoCaptureFrameSource::NamesDevice(const std::string& source) {
    // Needed because the digit test below would accept an empty string.
    if (source.empty()) return false;
    if (source.rfind("/dev/video", 0) == 0) return true;
    return source.find_first_not_of("0123456789") == std::string::npos;
}

VideoCaptureFrameSource::VideoCaptureFrameSource(const std::string& source, int width, int height)
    : _source(source), _device(NamesDevice(source)), _capture(std::make_unique<cv::VideoCapture>()) {
    try {
        if (_device) {
            // Skips the 10 characters of "/dev/video", so "/dev/video2" and "2" both give index 2.
            int index = source.rfind("/dev/video", 0) == 0 ? std::atoi(source.c_str() + 10) : std::atoi(source.c_str());
            if (_capture->open(index, cv::CAP_V4L2)) {
                // Only a request: the driver may settle on another size, so Read takes the
                // dimensions from the image itself.
                _capture->set(cv::CAP_PROP_FRAME_WIDTH, width);
                _capture->set(cv::CAP_PROP_FRAME_HEIGHT, height);
            }
        } else {
            // A percent sign marks a numbered pattern such as "frames/%04d.png", which the
            // image-sequence backend expands.
            int api = source.find('%') != std::string::npos ? cv::CAP_IMAGES : cv::CAP_ANY;
            _capture->open(source, api);
        }
    } catch (const cv::Exception&) {
        _capture->release();
    }
}

VideoCaptureFrameSource::~VideoCaptureFrameSource() = default;

bool VideoCaptureFrameSource::IsOpen() const {
    return _capture && _capture->isOpened();
}

bool VideoCaptureFrameSource::Read(ArFrame& frame) {
    if (!IsOpen()) return false;
    cv::Mat bgr, grey, rgb;
    try {
        if (!_capture->read(bgr) || bgr.empty()) {
            // A recording starts over, so the AR view keeps running on it.
            if (_device || !_capture->set(cv::CAP_PROP_POS_FRAMES, 0) || !_capture->read(bgr) || bgr.empty())
                return false;
        }
        if (bgr.channels() == 1) {
            grey = bgr;
            cv::cvtColor(bgr, rgb, cv::COLOR_GRAY2RGB);
        } else {
            cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
            cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        }
    } catch (const cv::Exception&) {
        return false;
    }
    // The copy below takes the whole span from datastart to dataend, which would include padding
    // between rows if the Mat weren't continuous.
    if (!grey.isContinuous()) grey = grey.clone();
    if (!rgb.isContinuous()) rgb = rgb.clone();
    // `frame` is first touched here, so a failed read leaves the caller's previous picture intact.
    frame.width = grey.cols;
    frame.height = grey.rows;
    frame.grey.assign(grey.datastart, grey.dataend);
    frame.rgb.assign(rgb.datastart, rgb.dataend);
    return true;
}
