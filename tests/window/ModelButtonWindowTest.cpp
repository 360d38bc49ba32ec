// The price list's "3D model" button, in the real window with real X input
// against the real service: the furnished room is written as a glTF binary
// to the desktop folder, and the popup names the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "WindowSession.h"
#include "platform/render/ImageCodec.h"
#include "support/ServiceProcess.h"

namespace {

namespace fs = std::filesystem;

// Gives a null Json both for a dump that is no object and for one without a popup, so callers need
// to test only is_null().
Json Popup(const Json& d) {
    return d.is_object() && d["popup"].is_object() ? d["popup"] : Json();
}

// The nodes of a .glb's scene that carry a product's extras.
size_t ProductNodes(const std::vector<uint8_t>& glb) {
    // The size check comes first so that the reads below stay in bounds: a 12-byte file header,
    // then the first chunk's 4-byte length and 4-byte type, put the JSON at byte 20. A file that
    // fails a check counts as 0 nodes.
    if (glb.size() < 20 || std::memcmp(glb.data(), "glTF", 4) != 0) return 0;
    uint32_t length = 0;
    std::memcpy(&length, glb.data() + 12, 4);
    // Widened before adding: in 32 bits a length of 0xFFFFFFF0 plus 20 would wrap to 4 and pass.
    if (20 + static_cast<size_t>(length) > glb.size()) return 0;
    // With exceptions off, bad JSON comes back as a discarded value, caught below before it is
    // indexed.
    Json gltf = Json::parse(glb.begin() + 20, glb.begin() + 20 + length, nullptr, false);
    size_t n = 0;
    if (gltf.is_discarded()) return 0;
    for (const Json& node : gltf["nodes"])
        if (node.contains("extras") && node["extras"].contains("itemNumber")) ++n;
    return n;
}

class ModelButtonWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        home = ServiceProcess::MakeTempFolder();
        fs::create_directories(home + "/Desktop");
    }
    void TearDown() override {
        // Runs after a skipped or failed SetUp too. The session stops first, as its app uses both
        // the service and the folder removed below.
        session.Stop();
        service.Stop();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(home, ec);
    }

    // Clicks the shown button whose path ends in `suffix`; the dump once `done` holds.
    Json Press(const std::string& suffix, const std::function<bool(const Json&)>& done) {
        Json d = session.DumpWhenSettled([&](const Json& j) { return !ButtonAt(j, suffix).is_null(); });
        if (ButtonAt(d, suffix).is_null()) {
            // ASSERT macros need a void function, so the failure is recorded and the caller goes
            // on with the dump it gets.
            ADD_FAILURE() << "no " << suffix << " in " << d["buttons"].dump();
            return d;
        }
        return session.ClickThen(Point(ButtonAt(d, suffix)), done);
    }

    ServiceProcess service;
    WindowSession session;
    std::string home;
};

}  // namespace

TEST_F(ModelButtonWindowTest, WritesTheFurnishedRoomToTheDesktop) {
    WindowSession::Options options;
    options.country = 2;
    options.appArgs = {"--scene-file", SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json"};
    // Sends the app's desktop folder into the temporary home, where the test can predict the path
    // and count the files.
    options.env = {"HOME=" + home};
    session.UseService(service.baseAddress());
    std::string error;
    ASSERT_TRUE(session.Start(error, options)) << error;
    Json d = Press("DealerSplash/Card/Start",
                   [](const Json& j) { return j.value("step", "") == "room" && j["products"].size() > 0; });
    ASSERT_EQ(d.value("step", ""), "room") << session.Log();
    const size_t products = d["products"].size();
    // Without this, an unreadable file, counted as 0 nodes, would match an empty room in the last
    // check.
    ASSERT_GT(products, 0u) << session.Log();

    d = Press("RoomButtons/PriceListButton",
              [](const Json& j) { return !ButtonAt(j, "PricelistWindow/Card/Model").is_null(); });
    d = Press("PricelistWindow/Card/Model", [](const Json& j) { return !Popup(j).is_null(); });
    const Json popup = Popup(d);
    ASSERT_FALSE(popup.is_null()) << session.Log();
    EXPECT_EQ(popup.value("title", ""), "3D model");
    const std::string text = popup.value("text", "");
    EXPECT_NE(text.find("The 3D model was saved as " + home + "/Desktop/skarvo-room-"), std::string::npos) << text;

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("model-button-popup", rgba, w, h));

    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(home + "/Desktop"))
        written.push_back(entry.path());
    // Fatal, because written[0] is read next.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".glb");
    std::vector<uint8_t> glb;
    ASSERT_TRUE(ImageCodec::ReadFile(written[0].string(), glb));
    EXPECT_EQ(ProductNodes(glb), products);
}
