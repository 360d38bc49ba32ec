#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ServiceSession.h"
#include "ar/ARButton.h"
#include "ar/AROverlay.h"
#include "ar/Environment.h"
#include "ar/SkarvoMarker.h"
#include "artracker/SyntheticMarkerScene.h"
#include "core/Product.h"
#include "core/ZarnCamera.h"
#include "data/server/Dealer.h"
#include "data/server/Gallery.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/ar/SyntheticFrameSource.h"
#include "platform/render/Camera.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"
#include "ScriptedKeys.h"
#include "ui/ButtonTemplate.h"
#include "ui/GallerySelector.h"
#include "ui/GenericPopup.h"
#include "ui/LeftMenu.h"
#include "ui/LoadSceneButton.h"
#include "ui/LoadingScreen.h"
#include "ui/MenuDriver.h"
#include "ui/StartupState.h"
#include "ui/TovikNav.h"
#include "ui/WindowBase.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::ZarnCamera;

// Which view the app shows, as the four switched things and the bars tell it.
struct View {
    bool ar, environment, overlayHidden, arCamera, orbit, leftMenu, nav;
    bool operator==(const View&) const = default;
};
void PrintTo(const View& v, std::ostream* os) {
    *os << "{ar " << v.ar << ", environment " << v.environment << ", overlay hidden " << v.overlayHidden
        << ", AR camera " << v.arCamera << ", orbit " << v.orbit << ", left menu " << v.leftMenu << ", nav " << v.nav
        << "}";
}

// The room, the AR view and the series-independent 3D mode against the real
// service, switched with the pointer only: the AR button, the 3D-mode control,
// a gallery tile and a fixed scene button.
class ArSceneLoadingTest : public MenuDriver {
protected:
    void SetUp() override {
        if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
    }

    void EnterRoom() {
        StoredSettings::SetInt(LoadingScreen::kCountryKey, 2);
        ASSERT_TRUE(StartRoom(false));
        ASSERT_TRUE(ServiceSession::Pump(world, [] { return StartupState::Current() == StartupState::Step::Splash; }));
        Run(0.3f);
        Click("DealerSplash/Card/Start");
        ASSERT_EQ(StartupState::Current(), StartupState::Step::Room);
        Run(0.5f);  // the splash has faded
        // A camera that sees nothing yet.
        MarkerTracking* tracking = MarkerTracking::instance();
        ASSERT_NE(tracking, nullptr);
        tracking->SetSource(std::make_unique<SyntheticFrameSource>([](int, ArFrame& f) {
            f = SyntheticMarkerScene().RenderEmpty();
            return true;
        }));
    }

    View Now() const {
        MarkerTracking* tracking = MarkerTracking::instance();
        Camera* arCam = tracking ? tracking->cameraInUse() : nullptr;
        LeftMenu* left = LeftMenu::instance();
        return {ARButton::arOn,
                Environment::instance()->gameObject()->activeSelf(),
                AROverlay::instance()->hidden,
                arCam && arCam->gameObject()->activeSelf(),
                ZarnCamera::instance && ZarnCamera::instance->gameObject()->activeSelf(),
                left && left->panel && left->panel->alpha > 0.5f,
                TovikNav::instance() && !TovikNav::instance()->hidden()};
    }
    // Names of the markers that count now.
    static std::string Counting() {
        std::string out;
        for (SkarvoMarker* m : SkarvoMarker::all())
            if (m->active) out += (out.empty() ? "" : ", ") + m->gameObject()->name;
        return out;
    }
    static int Placed() {
        int n = 0;
        for (Product* p : Product::all)
            if (p->gameObject()->activeInHierarchy()) ++n;
        return n;
    }

    ServiceSession service;
};

}  // namespace

TEST_F(ArSceneLoadingTest, StoredRoomsReopenInTheRoomViewFromArAndThe3DMode) {
    EnterRoom();
    const View room{false, true, true, false, true, true, true};
    const View arView{true, false, false, true, false, false, true};
    const View threeD{true, false, false, true, false, false, false};
    EXPECT_EQ(Now(), room);
    EXPECT_EQ(Counting(), "Marker series 1 and 2");

    // From the AR view, a gallery tile opens its room back in the room view.
    Click("ARButton");
    EXPECT_EQ(Now(), arView);
    Gallery* gallery = world.assets().LoadAs<Gallery>("ui/data/gallery.json");
    ASSERT_NE(gallery, nullptr);
    Click("RoomButtons/GalleryButton");
    GallerySelector* window = world.FindObjectOfType<GallerySelector>(true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !window->loadingOverlay->activeSelf(); }));
    Click(window->tiles()[0]->gameObject());
    ASSERT_TRUE(ServiceSession::Pump(world, [&] { return !window->open(); }));
    Run(0.3f);
    EXPECT_EQ(Now(), room);
    EXPECT_GT(Placed(), 0);
    EXPECT_EQ(Counting(), "Marker series 1 and 2");
    // The room's lights bring the LED driver notice.
    if (GenericPopup::instance()->visible()) Click("Popup/Card/Ok");
    Run(0.5f);
    ASSERT_FALSE(GenericPopup::instance()->visible());

    // The 3D mode: the menus go, only the series-independent marker counts, and the room stays.
    const int furnished = Placed();
    Click("NavigationBar/Bar/3DModeButton");
    EXPECT_EQ(Now(), threeD);
    EXPECT_EQ(Placed(), furnished);
    ASSERT_NE(DealerData::Series::current(), nullptr);
    EXPECT_EQ(Counting(), "Marker 3D mode");

    // A fixed scene button brings a stored room back from there, once the customer agrees to lose this one.
    const GalleryData::Scene* stored = nullptr;
    for (const auto& s : gallery->data.scenes)
        if (s.seriesID == 1) stored = &s;
    ASSERT_NE(stored, nullptr);
    GameObject* fixed = world.CreateGameObject("Scene button", interface->transform());
    auto* area = fixed->AddComponent<UIWidget>();
    area->raycastTarget = true;
    area->depth = 100;
    area->SetDimensions(120, 48);
    fixed->AddComponent<LoadSceneButton>()->sceneId = stored->sceneID;
    Frames(2);
    Click(fixed);
    ASSERT_TRUE(GenericPopup::instance()->visible());
    EXPECT_EQ(Now(), threeD);
    Click("Popup/Card/Ok");
    ASSERT_TRUE(ServiceSession::Pump(world, [] { return !ARButton::arOn; }));
    Run(0.3f);
    EXPECT_EQ(Now(), room);
    EXPECT_EQ(DealerData::Series::current()->serieID, 1);
    EXPECT_GT(Placed(), 0);
    EXPECT_EQ(Counting(), "Marker series 1 and 2");

    // The AR button still switches from the view a scene load left.
    Click("ARButton");
    EXPECT_EQ(Now(), arView);
    Click("ARButton");
    EXPECT_EQ(Now(), room);

    // It also leaves the 3D mode, back to the same room with its menus, as do the back button and Escape.
    const int kept = Placed();
    for (const char* way : {"ARButton", "ArBackButton", "Escape"}) {
        SCOPED_TRACE(way);
        Click("NavigationBar/Bar/3DModeButton");
        ASSERT_EQ(Now(), threeD);
        if (std::string(way) == "Escape")
            ScriptedKeys(world).Press({KeyCode::Escape});
        else
            Click(way);
        Run(0.3f);
        EXPECT_EQ(Now(), room);
        EXPECT_EQ(Placed(), kept);
        ASSERT_NE(DealerData::Series::current(), nullptr);
        EXPECT_EQ(Counting(), "Marker series 1 and 2");
    }
}
