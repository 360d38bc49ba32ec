#pragma once
#include <cstdio>
#include <string>

// One line per turn of the window loop, for measuring how smooth the start-up
// and the room are (--frame-log). Tab-separated, with a header line: the turn,
// when its work began (ms since the loop started), how long the work took
// (tick and drawing, without the wait for events), the tick, the drawing, the
// kind of frame drawn ("moving", "still", "band" for a part of a still frame
// put together over several turns, or "-" for none), the start-up step,
// the downloads' progress, the renderer's preparation (1 when done or none),
// the product pictures rendered in the turn and whether a pointer button was
// held while its input was read (so a press or release can be matched to the
// frames that answered it).
class FrameLog {
public:
    struct Line {
        int frame = 0;
        double atMs = 0;
        double tickMs = 0;
        double renderMs = 0;
        std::string drawn = "-";
        std::string step;
        float progress = -1;  // -1 without a loading screen
        float prepared = 1;
        int pictures = 0;
        bool held = false;
    };

    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // False with the reason when the file cannot be written.
    bool Open(const std::string& path, std::string& error);
    bool open() const { return _file != nullptr; }
    void Write(const Line& line);
    void Close();

    static constexpr const char* kHeader =
        "frame\tat_ms\twork_ms\ttick_ms\trender_ms\tdrawn\tstep\tprogress\tprepared\tpictures\theld";

private:
    std::FILE* _file = nullptr;
};
