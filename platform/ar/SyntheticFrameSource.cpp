/*
 * Serves frames one at a time from a callback or a stored list, sharing one counter that moves on
 * only after a successful read, so a failed read is retried at the same index.
 */
#include "platform/ar/SyntheticFrameSource.h"

SyntheticFrameSource::SyntheticFrameSource(std::vector<ArFrame> frames, bool loop)
    : _frames(std::move(frames)), _loop(loop) {
}

SyntheticFrameSource::SyntheticFrameSource(Generator generator) : _generator(std::move(generator)) {
}

bool SyntheticFrameSource::Read(ArFrame& frame) {
    if (_generator) {
        if (!_generator(_index, frame)) return false;
        ++_index;
        return true;
    }
    if (_frames.empty()) return false;
    if (size_t(_index) >= _frames.size() && !_loop) return false;
    frame = _frames[size_t(_index) % _frames.size()];
    ++_index;
    return true;
}
