#pragma once
#include <functional>
#include <vector>

#include "platform/ar/IFrameSource.h"

// Frames made by a test or a benchmark: a fixed list played in order, or a
// generator called with the frame index until it returns false.
class SyntheticFrameSource : public IFrameSource {
public:
    using Generator = std::function<bool(int index, ArFrame& frame)>;

    explicit SyntheticFrameSource(std::vector<ArFrame> frames, bool loop = false);
    explicit SyntheticFrameSource(Generator generator);

    bool IsOpen() const override { return true; }
    bool Read(ArFrame& frame) override;
    std::string Description() const override { return "synthetic"; }
    int FramesRead() const { return _index; }

private:
    std::vector<ArFrame> _frames;
    Generator _generator;
    bool _loop = false;
    int _index = 0;
};
