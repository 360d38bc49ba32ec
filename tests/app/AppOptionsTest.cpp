/*
 * Runs whole command lines through AppOptions::Parse and checks its verdict and the fields it
 * fills. One test walks a table of accepted and refused lines, with a fresh AppOptions for each;
 * the other sets the content, room and scene options together, then looks at the load options and
 * a default. Both put a program name first in argv and count it in argc.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/AppOptions.h"

namespace {

// The arguments come without the program name. In refused rows the screenshot and size are
// fillers, since the loop skips those checks when parsing fails.
struct OptionsCase {
    std::vector<const char*> args;
    bool ok;
    std::string screenshot;
    int width, height;
};

TEST(AppOptionsTest, CommandLines) {
    // Accepted rows without "--size" expect the default 1280 by 720. The separator may be a
    // capital: "800X600" gives 800 and 600.
    const OptionsCase cases[] = {
        {{}, true, "", 1280, 720},
        {{"--screenshot", "out.png"}, true, "out.png", 1280, 720},
        {{"--screenshot", "out.jpg", "--size", "640x360"}, true, "out.jpg", 640, 360},
        {{"--size", "800X600"}, true, "", 800, 600},
        {{"--size", "800"}, false, "", 1280, 720},
        {{"--size", "x600"}, false, "", 1280, 720},
        {{"--size", "0x600"}, false, "", 1280, 720},
        {{"--size", "-5x600"}, false, "", 1280, 720},
        {{"--size", "99999x600"}, false, "", 1280, 720},
        {{"--size", "640x360junk"}, false, "", 1280, 720},
        {{"--screenshot"}, false, "", 1280, 720},
        {{"--screenshot", ""}, false, "", 1280, 720},
        {{"--quote"}, false, "", 1280, 720},
        {{"--quote", ""}, false, "", 1280, 720},
        {{"--fullscreen"}, false, "", 1280, 720},
        {{"--frames", "12"}, true, "", 1280, 720},
        {{"--frames", "many"}, false, "", 1280, 720},
        {{"--products", "200"}, true, "", 1280, 720},
        {{"--products", "-1"}, false, "", 1280, 720},
        {{"--products", "99999999"}, false, "", 1280, 720},
        {{"--dump-room", "room.json", "--quality", "low", "--demo-room"}, true, "", 1280, 720},
        {{"--dump-room"}, false, "", 1280, 720},
        {{"--dump-room", ""}, false, "", 1280, 720},
        {{"--frame-log", "frames.tsv"}, true, "", 1280, 720},
        {{"--frame-log"}, false, "", 1280, 720},
        {{"--frame-log", ""}, false, "", 1280, 720},
        {{"--quality", "ultra"}, false, "", 1280, 720},
    };
    for (const OptionsCase& c : cases) {
        std::vector<const char*> argv = {"skarvo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        AppOptions o;
        std::string error;
        bool ok = o.Parse(static_cast<int>(argv.size()), argv.data(), error);
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(ok, c.ok) << error;
        // The error text must be empty exactly when parsing succeeds, so a refusal without a
        // message fails here too.
        EXPECT_EQ(ok, error.empty());
        if (!ok) continue;
        EXPECT_EQ(o.screenshotPath, c.screenshot);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
    }
}

TEST(AppOptionsTest, ContentAndSceneOverrideTheDefaults) {
    const char* argv[] = {"skarvo", "--content",    "/data/content", "--room",       "demo/room.json", "--scene",
                          "ab12",   "--scene-file", "kept.json",     "--save-scene", "out.json"};
    AppOptions o;
    std::string error;
    // 11 is the program name plus five pairs of option and value.
    ASSERT_TRUE(o.Parse(11, argv, error)) << error;
    EXPECT_EQ(o.ResolveContentRoot("/fallback"), "/data/content");
    EXPECT_EQ(o.scene, "demo/room.json");
    EXPECT_EQ(o.sceneID, "ab12");
    EXPECT_EQ(o.sceneFile, "kept.json");
    EXPECT_EQ(o.saveSceneFile, "out.json");
    const char* empty[] = {"skarvo", "--save-scene", ""};
    EXPECT_FALSE(AppOptions().Parse(3, empty, error));
    const char* load[] = {"skarvo", "--products", "200", "--frames", "5"};
    AppOptions loaded;
    // The error string was already handed to the refused parse above, so only the return value is
    // checked.
    ASSERT_TRUE(loaded.Parse(5, load, error));
    EXPECT_EQ(loaded.products, 200);
    EXPECT_EQ(loaded.frames, 5);
    AppOptions none;
    EXPECT_EQ(none.scene, "room/room.json");
}

}  // namespace
