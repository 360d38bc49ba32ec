#include "artracker/VideoCaptureFrameSource.h"

#include <algorithm>
#include <chrono>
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
    : _source(source), _device(NamesDevice(source)), _capture(std::make_unique<cv::VideoCapture>()), _clock([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {
    try {
        if (_device) {
            int index = source.rfind("/dev/video", 0) == 0 ? std::atoi(source.c_str() + 10) : std::atoi(source.c_str());
            if (_capture->open(index, cv::CAP_V4L2)) {
                _capture->set(cv::CAP_PROP_FRAME_WIDTH, width);
                _capture->set(cv::CAP_PROP_FRAME_HEIGHT, height);
            }
        } else {
            int api = source.find('%') != std::string::npos ? cv::CAP_IMAGES : cv::CAP_ANY;
            _missing = MissingFile(source);
            if (_missing)
                _error = "no such file " + source;
            else if (!_capture->open(source, api))
                _error = "cannot open " + source;
            if (_capture->isOpened()) {
                _count = std::max(0LL, std::llround(_capture->get(cv::CAP_PROP_FRAME_COUNT)));
                // An image sequence has no rate of its own (OpenCV says 1).
                double fps = _capture->get(cv::CAP_PROP_FPS);
                if (api != cv::CAP_IMAGES && fps > 0 && fps <= 1000) _fps = fps;
            }
        }
    } catch (const cv::Exception&) {
        _capture->release();
    }
}

VideoCaptureFrameSource::~VideoCaptureFrameSource() = default;

bool VideoCaptureFrameSource::MissingFile(const std::string& source) {
    std::error_code ec;
    if (source.find('%') == std::string::npos) return !std::filesystem::exists(source, ec);
    // An image sequence "name%04d.png": its first file, numbered 0 or 1. The
    // pattern is filled by hand, never handed to printf.
    size_t percent = source.find('%'), d = source.find_first_not_of("0123456789", percent + 1);
    if (d == std::string::npos || source[d] != 'd' || source.find('%', d) != std::string::npos) return false;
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

void VideoCaptureFrameSource::Rewind() {
    _capture->set(cv::CAP_PROP_POS_FRAMES, 0);
    _next = 0;
}

// A recording plays at its own rate whatever the drawing rate: frames it fell
// behind on are skipped, and a read before the next frame is due gives none.
// Reading past the last frame is avoided, as OpenCV warns on every such read.
bool VideoCaptureFrameSource::ToDueFrame() {
    if (_fps <= 0) {
        if (_count > 0 && _next >= _count) Rewind();
        return true;
    }
    const double now = _clock();
    if (_start < 0) _start = now;
    long long due = static_cast<long long>(std::floor((now - _start) * _fps));
    if (_count > 0) due %= _count;
    if (due < _next - 1) Rewind();  // looped
    if (due < _next) return false;
    if (due - _next > 30) {
        _capture->set(cv::CAP_PROP_POS_FRAMES, double(due));
        _next = due;
    }
    for (; _next < due; ++_next)
        if (!_capture->grab()) break;
    return true;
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
        if (w > 0 && h > 0 && !ArFrame::WithinLimits(w, h)) return Refuse(w, h);
        if (!_device && !ToDueFrame()) return false;
        if (!_capture->read(bgr) || bgr.empty()) {
            // A recording starts over, so the AR view keeps running on it.
            if (!_device) {
                Rewind();
                _start = _clock();
            }
            if (_device || !_capture->read(bgr) || bgr.empty()) {
                _error = _device ? "the camera " + _source + " gave no frame" : "cannot read a frame from " + _source;
                return false;
            }
        }
        ++_next;
        if (bgr.channels() == 1) {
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
    if (!grey.isContinuous()) grey = grey.clone();
    if (!rgb.isContinuous()) rgb = rgb.clone();
    frame.width = grey.cols;
    frame.height = grey.rows;
    frame.grey.assign(grey.datastart, grey.dataend);
    frame.rgb.assign(rgb.datastart, rgb.dataend);
    return true;
}
