#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "WindowSession.h"
#include "support/ServiceProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A customer of a dealer whose shop takes the basket in its address opens the
// price list in the real window and presses the shop button: the system's
// browser opener is asked for the shop address followed by the basket.
TEST(ShopWindowTest, ShopButtonHandsTheBasketToTheBrowser) {
    if (std::string missing = WindowSession::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
    ServiceProcess service;
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    // The London dealer (country 2) with a shop address only, and no splash to click through.
    const std::string shop = "http://127.0.0.1:9/basket?items=";
    const fs::path catalogue = fs::path(service.folder()) / "catalogue";
    fs::create_directories(catalogue);
    nlohmann::json dealers = nlohmann::json::parse(ReadFile(SKARVO_SOURCE_DIR "/content/catalogue/dealers.json"));
    for (auto& d : dealers["dealers"])
        if (d["countryID"] == 2) {
            d["magentoUrl"] = shop;
            d["magentoPost"] = "";
            d["splashEnabled"] = false;
        }
    std::ofstream(catalogue / "dealers.json") << dealers.dump(1);
    ASSERT_EQ(
        ServiceProcess::RunCommand({"import", "--catalogue", catalogue.string(), "--config", service.ConfigPath()}), 0);

    // The system's opener, found on the PATH: it only writes down what it was asked to open.
    const fs::path bin = fs::path(service.folder()) / "bin", opened = fs::path(service.folder()) / "opened.txt";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$SKARVO_TEST_OPENED\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);

    WindowSession::Options options;
    options.appArgs = {"--country", "2", "--scene-file", SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json"};
    const char* path = std::getenv("PATH");
    options.env = {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"),
                   "SKARVO_TEST_OPENED=" + opened.string()};
    WindowSession session;
    session.UseService(service.baseAddress());
    ASSERT_TRUE(session.Start(error, options)) << error;

    const char* priceList = "/RoomButtons/PriceListButton";
    const char* shopButton = "/ShopButtons/Shop";
    // The room once the stored scene is in it (the bill is made when the price list opens).
    ASSERT_TRUE(session.WaitForLog("Opened " SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json", 180))
        << session.Log();
    Json room = session.DumpWhenSettled(
        [&](const Json& d) { return !ButtonAt(d, priceList).is_null() && !d["products"].empty(); });
    ASSERT_FALSE(ButtonAt(room, priceList).is_null()) << session.Log();

    Json open = session.ClickThen(Point(ButtonAt(room, priceList)),
                                  [&](const Json& d) { return !ButtonAt(d, shopButton).is_null(); });
    ASSERT_FALSE(ButtonAt(open, shopButton).is_null()) << "the price list did not open with the shop button\n"
                                                       << open.dump();

    std::string basket;
    for (const auto& line : open["bill"])
        if (line["count"].get<int>() != 0)
            basket += (basket.empty() ? "" : ",") + line["item"].get<std::string>() + "," +
                      std::to_string(line["count"].get<int>());
    ASSERT_FALSE(basket.empty());
    ASSERT_TRUE(session.Click(Point(ButtonAt(open, shopButton))));
    // The browser stand-in writes the address it was given, then a line end.
    std::string given;
    for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
        given = ReadFile(opened);
        if (!given.empty() && given.back() == '\n') break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(given, shop + basket + "\n");
}

}  // namespace
