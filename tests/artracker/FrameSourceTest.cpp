#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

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
