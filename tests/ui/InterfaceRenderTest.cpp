/*
 * Drives the real start-up flow against an in-process service and inspects the pixels of each
 * stop: loading, country choice, popup, confirmation and dealer splash. SetUp builds the pieces in
 * dependency order, from OpenGL context and backend through screen size and settings path to the
 * service's answers and finally the interface. The test body then moves StartupState along by
 * ticking the world and calling the widgets' handlers, and hands each screen to Check. Check
 * captures the frame and compares it with the widget rectangles, with Contrast measuring whether a
 * label left visible marks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "DataTestSupport.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "ui/ButtonTemplate.h"
#include "ui/CountrySelector.h"
#include "ui/GenericPopup.h"
#include "ui/StartupState.h"

namespace {

namespace fs = std::filesystem;

// The answer to the country request. IDs count from 1 in array order, so Sverige is 4, the ID the
// test selects and the dealer reply repeats as countryID; reordering the names means changing
// both.
std::string Countries() {
    const char* names[] = {"Danmark",
                           "United Kingdom",
                           "Norge",
                           "Sverige",
                           "Deutschland",
                           "Nederland",
                           "België / Belgique",
                           "Österreich",
                           "Schweiz / Suisse / Svizzera",
                           "Suomi"};
    std::string list;
    int id = 0;
    for (const char* n : names) {
        ++id;
        list += std::string(list.empty() ? "" : ",") + R"({"name": ")" + n + R"(", "ID": )" + std::to_string(id) +
                R"(, "dealerMail": "shop@dealer.example", "languageID": 2})";
    }
    return R"({"success": true, "status": "OK", "country": [)" + list + "]}";
}

// The start-up screens rendered headless at two sizes: every label shows
// text where it stands, and no widget reaches past the window's edge.
class InterfaceRenderTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // GTEST_SKIP and ASSERT_NE return from here at once, leaving the later members unset. TearDown
    // still runs after a skip, so it has to cope with a null world and service.
    void SetUp() override {
        std::string error;
        context = HeadlessContext::Create(error);
        if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
        auto backend = GLRenderBackend::Create(error);
        if (!backend) GTEST_SKIP() << "OpenGL backend unavailable: " << error;
        Graphics::SetBackend(std::move(backend));
        std::tie(width, height) = GetParam();
        Screen::Set(width, height, 96);
        folder = fs::temp_directory_path() / ("skarvo-render-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        StoredSettings::SetPath((folder / "settings.json").string());
        world = std::make_unique<World>(SKARVO_SOURCE_DIR "/content");
        service = std::make_unique<FakeService>(10);
        // The answers are registered before the interface is instantiated, so its first request
        // already finds them.
        service->OnJson("/app/getCountries.aspx", Countries());
        service->OnJson("/app/getTexts.aspx", R"({"success": true, "status": "OK", "variables": []})");
        for (const char* set : {"/app/getLanguages.aspx", "/app/getPricelist.aspx", "/app/getSceneGallery.aspx"})
            service->OnJson(set, R"({"success": true, "status": "OK"})");
        // splashEnabled is true so that confirming the country leads to the Splash step the test
        // waits for. The paths of the two picture URLs are the ones answered just below.
        service->OnJson("/app/getDealer.aspx", R"({"success": true, "status": "OK", "name": "Showroom",
            "countryID": 4, "splashHeader": "Welcome to the Skarvo showroom",
            "splashText": "Build your own storage wall from 35 and 70 cm modules, choose materials and lights, and send the result to us for a quote.",
            "splashButton": "Get started", "splashEnabled": true,
            "splashImageUrl": "http://127.0.0.1:1/pictures/splash.png", "logoUrl": "http://127.0.0.1:1/pictures/logo.png"})");
        service->On("/pictures/splash.png", [](const HttpRequest&) {
            return HttpResponse::Ok(MakePng(600, 240));
        });
        service->On("/pictures/logo.png", [](const HttpRequest&) {
            return HttpResponse::Ok(MakePng(120, 48));
        });
        GameObject* t = world->assets().LoadTemplate("ui/interface.json", &error);
        ASSERT_NE(t, nullptr) << error;
        interface = world->Instantiate(t);
    }
    // The world goes before the backend and the backend before the context, because OpenGL objects
    // can be released only while their context exists.
    void TearDown() override {
        service.reset();
        world.reset();
        Graphics::SetBackend(nullptr);
        context.reset();
        StoredSettings::SetPath("");
        fs::remove_all(folder);
    }

    // The comma expression runs 15 more frames once the step is reached, so fades can end before a
    // capture, and then yields true. If TickUntil gives up, the && skips those frames and the
    // result is false.
    bool Reach(StartupState::Step step) {
        return TickUntil(*world,
                         [step] {
                             return StartupState::Current() == step;
                         }) &&
               (TickFrames(*world, 15), true);
    }
    GameObject* Child(const std::string& name) {
        for (Transform* c : interface->transform()->children())
            if (c->gameObject()->name == name) return c->gameObject();
        return nullptr;
    }

    // Renders, saves the picture for a look, and checks the widgets of `screen`.
    void Check(const std::string& name, GameObject* screen) {
        std::vector<uint8_t> rgba;
        // A failed ASSERT leaves Check but not the test that called it, so the later screens are
        // still tried.
        ASSERT_TRUE(FrameCapture::Capture(width, height, rgba));
        std::string path = std::string(SKARVO_BINARY_DIR) + "/tests/ui/" + name + "-" + std::to_string(width) + "x" +
                           std::to_string(height) + ".png";
        ImageCodec::WriteFile(path, ImageCodec::EncodePng(width, height, 4, rgba.data()));
        int labels = 0;
        for (const UIWidget::DrawEntry& e : UIWidget::CollectInDrawOrder()) {
            // Skips widgets that are less than half opaque or belong to another screen; the popup,
            // for instance, is checked while the country selector is still behind it.
            if (e.alpha < 0.5f || !e.widget->gameObject()->transform()->IsChildOf(screen->transform())) continue;
            Rect r = e.widget->worldRect();
            std::string what = name + ": " + e.widget->gameObject()->name;
            // Half a pixel of slack absorbs rounding: at 1280 wide, a right edge at 1280.5 passes
            // and one at 1281 fails.
            EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= width + 0.5f && r.yMax() <= height + 0.5f)
                << what << " reaches past the edge: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            auto* label = dynamic_cast<UILabel*>(e.widget);
            if (!label || label->text().empty()) continue;
            ++labels;
            // Text that is missing, or drawn in nearly its background's colour, leaves an almost
            // even rectangle with a range near 0.
            EXPECT_GT(Contrast(rgba, r), 0.3f) << what << " shows no text (" << label->text() << ")";
        }
        // Without this, a screen that never appeared would pass, as the loop would have found
        // nothing to object to.
        EXPECT_GT(labels, 0) << name;
    }
    // Luminance range inside the rectangle (screen pixels from the bottom-left).
    float Contrast(const std::vector<uint8_t>& rgba, const Rect& r) const {
        // The clamps keep the indices inside the buffer for a rectangle that leaves the window. At
        // width 800, a label from 790 to 830 is read from column 790 up to 799.
        int x0 = std::clamp(static_cast<int>(r.xMin()), 0, width - 1),
            x1 = std::clamp(static_cast<int>(r.xMax()), 1, width);
        int y0 = std::clamp(static_cast<int>(r.yMin()), 0, height - 1),
            y1 = std::clamp(static_cast<int>(r.yMax()), 1, height);
        // Starting at the opposite ends makes the first pixel set both. A rectangle with no pixels
        // gives 0 - 1 = -1, which fails the caller's threshold.
        float lo = 1, hi = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];  // rows bottom first
                // Rec. 709 weights, which sum to 1, so black gives 0 and white 1. Alpha is
                // ignored.
                float l = (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        return hi - lo;
    }

    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<World> world;
    std::unique_ptr<FakeService> service;
    LogCapture log;
    fs::path folder;
    GameObject* interface = nullptr;
    int width = 0, height = 0;
};

TEST_P(InterfaceRenderTest, StartupScreensShowEveryLabelInsideTheWindow) {
    // Few enough frames that the flow must still be loading; the next step is reached by waiting
    // for it.
    TickFrames(*world, 3);
    ASSERT_EQ(StartupState::Current(), StartupState::Step::Loading);
    Check("loading", Child("LoadingScreen"));

    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    Check("country-selector", Child("CountrySelector"));

    GenericPopup::instance()->ShowPopup("Return to the series?", "The room is emptied and the series menu opens again.",
                                        "Cancel", "Return", nullptr);
    TickFrames(*world, 15);
    Check("popup", Child("Popup"));
    // Closed again so that it doesn't cover the confirmation captured next.
    GenericPopup::instance()->OnCancel();

    auto* selector = world->FindObjectOfType<CountrySelector>(true);
    // Same ID, language and name as the fourth entry from Countries().
    selector->OnSelectCountry(4, 2, "Sverige");
    TickFrames(*world, 15);
    Check("country-confirm", Child("CountrySelector"));
    selector->OnConfirmCountry();
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    Check("splash", Child("DealerSplash"));
}

// Runs the whole flow once per size. The size is part of the picture's file name, so the second
// run doesn't overwrite the first.
INSTANTIATE_TEST_SUITE_P(Sizes, InterfaceRenderTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(800, 600)));

}  // namespace
