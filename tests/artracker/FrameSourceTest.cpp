#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "artracker/VideoCaptureFrameSource.h"

namespace fs = std::filesystem;

// Frames past the picture limits are refused with the reason, once: the
// source closes rather than decoding the same size again.
TEST(FrameSourceTest, RefusesFramesPastThePictureLimits) {
    fs::path dir = fs::temp_directory_path() / ("frames-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        int width, height;
        bool refused;
    } cases[] = {
        {"ordinary", 640, 480, false},
        {"too wide", ArFrame::kMaxSide + 1, 2, true},
        {"too many pixels", 6000, 6000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / (std::string(c.name) + ".png")).string();
        ASSERT_TRUE(cv::imwrite(file, cv::Mat(c.height, c.width, CV_8UC1, cv::Scalar(128))));
        VideoCaptureFrameSource source(file);
        ArFrame frame;
        EXPECT_EQ(source.Read(frame), !c.refused);
        if (c.refused) {
            EXPECT_NE(source.Error().find("is larger than 16384 pixels a side or 32 M pixels"), std::string::npos)
                << source.Error();
            EXPECT_FALSE(source.IsOpen());
            EXPECT_TRUE(frame.Empty());
        } else {
            EXPECT_EQ(frame.width, c.width);
        }
    }
    fs::remove_all(dir);
}

// A file that is not there is named as such, not as a missing camera; a
// pattern with printf directives other than one number is never formatted.
TEST(FrameSourceTest, MissingFileIsSaidAsSuch) {
    const std::string missing = (fs::temp_directory_path() / "no-such-take" / "%04d.png").string();
    for (const std::string& source : {missing, std::string("/no/such/video.mp4")}) {
        VideoCaptureFrameSource s(source);
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(s.Error(), "no such file " + source);
    }
    VideoCaptureFrameSource hostile("/tmp/%s%s%n%d.png");
    EXPECT_FALSE(hostile.IsOpen());
}

namespace {
// The grey level of the top-left pixel: the frames below carry their number in it.
int Level(const ArFrame& frame) {
    return frame.grey.empty() ? -1 : frame.grey[0];
}
}  // namespace

// A video plays at its own rate whatever the reading rate: a read before the
// next frame is due gives none, a late one skips the frames in between, and
// the end starts it over.
TEST(FrameSourceTest, VideoPlaysAtItsOwnFrameRate) {
    fs::path dir = fs::temp_directory_path() / ("video-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "take.avi").string();
    {
        cv::VideoWriter writer(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, cv::Size(64, 48), false);
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 60; ++i)
            writer.write(cv::Mat(48, 64, CV_8UC1, cv::Scalar(i * 4)));
    }
    VideoCaptureFrameSource source(file);
    ASSERT_TRUE(source.IsOpen()) << source.Error();
    double now = 100;
    source.SetClock([&] { return now; });
    struct Step {
        double at;
        int frame;  // -1: none due
    } steps[] = {{0, 0}, {0.01, -1}, {0.11, 3}, {0.51, 15}, {0.52, -1}, {2.11, 3}, {2.21, 6}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        now = 100 + s.at;
        ArFrame frame;
        ASSERT_EQ(source.Read(frame), s.frame >= 0) << source.Error();
        if (s.frame >= 0) {
            EXPECT_NEAR(Level(frame), s.frame * 4, 2);
        }
        EXPECT_EQ(source.Error(), "");
    }
    fs::remove_all(dir);
}

// An image sequence gives one frame per read and starts over without reading
// past its last picture (which OpenCV would warn about on every loop).
TEST(FrameSourceTest, ImageSequenceLoopsQuietly) {
    fs::path dir = fs::temp_directory_path() / ("sequence-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cv::imwrite((dir / ("f000" + std::to_string(i) + ".png")).string(),
                                cv::Mat(48, 64, CV_8UC1, cv::Scalar(i * 60))));
    VideoCaptureFrameSource source((dir / "f%04d.png").string());
    ASSERT_TRUE(source.IsOpen()) << source.Error();
    std::vector<int> levels;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 7; ++i) {
        ArFrame frame;
        EXPECT_TRUE(source.Read(frame)) << source.Error();
        levels.push_back(Level(frame));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(levels, (std::vector<int>{0, 60, 120, 0, 60, 120, 0}));
    EXPECT_EQ(said, "");
    fs::remove_all(dir);
}
