#include "app/FrameLog.h"

#include <cerrno>
#include <cstring>

FrameLog::~FrameLog() {
    Close();
}

bool FrameLog::Open(const std::string& path, std::string& error) {
    Close();
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "cannot write the frame log " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(_file, "%s\n", kHeader);
    return true;
}

void FrameLog::Write(const Line& l) {
    if (!_file) return;
    std::fprintf(_file, "%d\t%.1f\t%.1f\t%.1f\t%.1f\t%s\t%s\t%.3f\t%.3f\t%d\t%d\n", l.frame, l.atMs,
                 l.tickMs + l.renderMs, l.tickMs, l.renderMs, l.drawn.c_str(), l.step.c_str(), l.progress, l.prepared,
                 l.pictures, l.held ? 1 : 0);
    // Kept whole on disk for a reader that does not wait for the end of the run.
    std::fflush(_file);
}

void FrameLog::Close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
}
