// A cabinet dragged across the floor in the real window, with real X input,
// read from the app's own frame log: the press and the release are each
// answered by the next frame, the drag draws moving frames, and the
// full-quality frame after the drop is put together over several turns.
// Counted in frames, not milliseconds: the times are printed for the record
// (bench/app/drag-frames.sh measures them on a quiet machine).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WindowSession.h"

namespace {

struct Turn {
    int frame = 0;
    double atMs = 0, workMs = 0;
    std::string drawn;
    bool held = false;
};

std::vector<Turn> ReadLog(const std::string& path) {
    std::vector<Turn> turns;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::vector<std::string> c;
        for (std::string cell; std::getline(cells, cell, '\t');)
            c.push_back(cell);
        if (c.size() < 11) continue;  // a line still being written
        turns.push_back(
            {std::atoi(c[0].c_str()), std::atof(c[1].c_str()), std::atof(c[2].c_str()), c[5], c[10] == "1"});
    }
    return turns;
}

size_t CountDrawn(const std::vector<Turn>& turns, size_t from, const std::string& kind) {
    size_t n = 0;
    for (size_t i = from; i < turns.size(); ++i)
        n += turns[i].drawn == kind;
    return n;
}

TEST(DragFrameTimesWindowTest, PressAndReleaseAreAnsweredByTheNextFrame) {
    if (std::string missing = WindowSession::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
    const std::string log =
        (std::filesystem::temp_directory_path() / ("skarvo-drag-frames-" + std::to_string(::getpid()) + ".tsv"))
            .string();
    WindowSession::Options options;
    options.appArgs = {"--frame-log", log};
    WindowSession session;
    std::string error;
    ASSERT_TRUE(session.Start(error, options)) << error;

    // A floor cabinet in sight, and the room drawn at rest.
    Json d = session.DumpWhenSettled([](const Json& j) {
        for (const Json& p : j["products"])
            if (p.value("surface", "") == "Floor" && p.contains("grip")) return true;
        return false;
    });
    Json product;
    for (const Json& p : d["products"])
        if (product.is_null() && p.value("surface", "") == "Floor" && p.contains("grip")) product = p;
    ASSERT_FALSE(product.is_null()) << d.dump();
    // The software rasteriser's quality draws cheap frames while moving.
    const bool adapts = session.Logged("Render quality: low") || session.Logged("Render quality: medium");
    const size_t before = ReadLog(log).size();

    const Vector2 grip = Point(product["grip"]);
    ASSERT_TRUE(session.DragAndHold(grip, grip + Vector2(-160, 40), 1, 24, 30));
    // Held still, the moving kind of frame stays on show (saved for looking at).
    std::vector<unsigned char> held;
    int w = 0, h = 0;
    ASSERT_TRUE(session.Screenshot("drag-frame-times-held", held, w, h));
    ASSERT_TRUE(session.Xdo({"mouseup", "1"}));
    // Dropped, and the still frame after it on the screen.
    std::vector<Turn> turns;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        turns = ReadLog(log);
        if (CountDrawn(turns, before, "still") > 0 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // polling the file, not a guess
    }
    ASSERT_GT(CountDrawn(turns, before, "still"), 0u)
        << "no still frame after the drop; last turn: " << (turns.empty() ? "none" : turns.back().drawn);

    EXPECT_GT(CountDrawn(turns, before, "moving"), 5u) << "the drag drew too few frames";
    if (adapts) {
        EXPECT_GT(CountDrawn(turns, before, "band"), 2u) << "the still frame was drawn at once";
    }
    // The turn that read the press, and the one that read the release.
    size_t press = turns.size(), release = turns.size();
    for (size_t i = before; i < turns.size() && release == turns.size(); ++i) {
        if (press == turns.size() && turns[i].held) press = i;
        if (press != turns.size() && !turns[i].held) release = i;
    }
    ASSERT_LT(release, turns.size()) << "the log never showed the button held and let go";
    auto answered = [&](size_t at) {
        for (size_t i = at; i < std::min(at + 2, turns.size()); ++i)
            if (turns[i].drawn == "moving" || turns[i].drawn == "still") return true;
        return false;
    };
    EXPECT_TRUE(answered(press)) << "the press at turn " << turns[press].frame << " waited for a later frame";
    EXPECT_TRUE(answered(release)) << "the release at turn " << turns[release].frame << " waited for a later frame";
    for (size_t i = press; i < release; ++i)
        EXPECT_NE(turns[i].drawn, "band") << "turn " << turns[i].frame << " worked on a still frame during the drag";

    // The figures, for the record: a loaded machine cannot be held to them.
    std::vector<double> moving;
    Turn worst;
    for (size_t i = press; i < turns.size(); ++i) {
        if (turns[i].drawn == "moving") moving.push_back(turns[i].workMs);
        if (turns[i].workMs > worst.workMs) worst = turns[i];
    }
    std::sort(moving.begin(), moving.end());
    if (!moving.empty())
        std::printf("moving frames: %zu, median %.1f ms, p90 %.1f ms; worst turn %.1f ms (%s)\n", moving.size(),
                    moving[moving.size() / 2], moving[moving.size() * 9 / 10], worst.workMs, worst.drawn.c_str());
    session.Stop();
    std::filesystem::remove(log);
}

}  // namespace
