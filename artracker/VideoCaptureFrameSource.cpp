/*
 * Turns a camera, video file or image sequence into grey and RGB pictures through OpenCV. The
 * constructor decides between device and file and opens it; a failure shows as IsOpen() being
 * false, with a message in _error for a file that is missing or does not open. Read then takes one
 * picture at a time, checks its size, converts it and copies it into the caller's frame. An
 * oversized picture closes the capture, so later reads fail at once and the message stays.
 */
#include "artracker/VideoCaptureFrameSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

bool VideoCaptureFrameSource::NamesDevice(const std::string& source) {
    if (source.empty()) return false;
    if (source.rfind("/dev/video", 0) == 0) return true;
    return source.find_first_not_of("0123456789") == std::string::npos;
}

VideoCaptureFrameSource::VideoCaptureFrameSource(const std::string& source, int width, int height)
    : _source(source), _device(NamesDevice(source)), _capture(std::make_unique<cv::VideoCapture>()) {
    try {
        if (_device) {
            // The prefix "/dev/video" is 10 characters long, so "/dev/video2" gives index 2, as
            // does plain "2".
            int index = source.rfind("/dev/video", 0) == 0 ? std::atoi(source.c_str() + 10) : std::atoi(source.c_str());
            if (_capture->open(index, cv::CAP_V4L2)) {
                _capture->set(cv::CAP_PROP_FRAME_WIDTH, width);
                _capture->set(cv::CAP_PROP_FRAME_HEIGHT, height);
            }
        } else {
            int api = source.find('%') != std::string::npos ? cv::CAP_IMAGES : cv::CAP_ANY;
            if (MissingFile(source))
                _error = "no such file " + source;
            else if (!_capture->open(source, api))
                _error = "cannot open " + source;
        }
    } catch (const cv::Exception&) {
        _capture->release();
    }
}

// Defined here because the header only forward-declares cv::VideoCapture, and unique_ptr needs the
// complete type to delete it.
VideoCaptureFrameSource::~VideoCaptureFrameSource() = default;

// True only when the file, or both possible first files of a sequence, cannot be found. A pattern
// it cannot take apart counts as not missing, which leaves the verdict to OpenCV's open.
bool VideoCaptureFrameSource::MissingFile(const std::string& source) {
    std::error_code ec;
    if (source.find('%') == std::string::npos) return !std::filesystem::exists(source, ec);
    // An image sequence "name%04d.png": its first file, numbered 0 or 1. The
    // pattern is filled by hand, never handed to printf.
    size_t percent = source.find('%'), d = source.find_first_not_of("0123456789", percent + 1);
    if (d == std::string::npos || source[d] != 'd' || source.find('%', d) != std::string::npos) return false;
    // For "name%04d.png" `percent` is 4 and `d` is 7, so the width is 4 and the files looked for
    // are name0000.png and name0001.png. A plain "%d" has width 0 and gets no padding.
    int width = d > percent + 1 ? std::atoi(source.c_str() + percent + 1) : 0;
    for (int first : {0, 1}) {
        std::string number = std::to_string(first);
        if (int(number.size()) < width) number.insert(0, size_t(std::min(width, 32)) - number.size(), '0');
        if (std::filesystem::exists(source.substr(0, percent) + number + source.substr(d + 1), ec)) return false;
    }
    return true;
}

bool VideoCaptureFrameSource::Refuse(long long width, long long height) {
    _error = "frame " + std::to_string(width) + " x " + std::to_string(height) + " of " + _source + " is larger than " +
             std::to_string(ArFrame::kMaxSide) + " pixels a side or " +
             std::to_string(ArFrame::kMaxPixels / (1024 * 1024)) + " M pixels";
    _capture->release();  // every further frame would be as large
    return false;
}

bool VideoCaptureFrameSource::IsOpen() const {
    return _capture && _capture->isOpened();
}

bool VideoCaptureFrameSource::Read(ArFrame& frame) {
    if (!IsOpen()) return false;
    cv::Mat bgr, grey, rgb;
    try {
        // A video declares its size: a huge one is refused before any frame is decoded.
        long long w = std::llround(_capture->get(cv::CAP_PROP_FRAME_WIDTH)),
                  h = std::llround(_capture->get(cv::CAP_PROP_FRAME_HEIGHT));
        // A source that reports no size passes here and is caught by the check on the decoded
        // picture below.
        if (w > 0 && h > 0 && !ArFrame::WithinLimits(w, h)) return Refuse(w, h);
        if (!_capture->read(bgr) || bgr.empty()) {
            // A recording starts over, so the AR view keeps running on it.
            if (_device || !_capture->set(cv::CAP_PROP_POS_FRAMES, 0) || !_capture->read(bgr) || bgr.empty()) {
                _error = _device ? "the camera " + _source + " gave no frame" : "cannot read a frame from " + _source;
                return false;
            }
        }
        if (bgr.channels() == 1) {
            // This shares the pixels with `bgr` and copies nothing; they are copied when the frame
            // is filled.
            grey = bgr;
            cv::cvtColor(bgr, rgb, cv::COLOR_GRAY2RGB);
        } else {
            cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
            cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        }
    } catch (const cv::Exception& e) {
        _error = "cannot read a frame from " + _source + ": " + e.what();
        return false;
    }
    if (!ArFrame::WithinLimits(bgr.cols, bgr.rows)) return Refuse(bgr.cols, bgr.rows);
    // The assignments below copy one unbroken byte range, so rows with padding between them must
    // be packed first. The caller's frame is written only from here on, so a failed read leaves it
    // as it was.
    if (!grey.isContinuous()) grey = grey.clone();
    if (!rgb.isContinuous()) rgb = rgb.clone();
    frame.width = grey.cols;
    frame.height = grey.rows;
    frame.grey.assign(grey.datastart, grey.dataend);
    frame.rgb.assign(rgb.datastart, rgb.dataend);
    return true;
}
