/*
 * Drives the AR view with drawn camera frames instead of a real camera. ArRig builds the scene in
 * code; a test switches AR on through the button, chooses with frameMarker what the next frames
 * show, and ticks the world, which carries each frame through the tracking to the markers and on
 * to the furniture and the overlay. Which markers are active, whether AR is on, the current series
 * and the source factory are static state shared by all worlds in the process, so tests set what
 * they rely on. The last test renders the result and reads pixels back.
 */
#include <gtest/gtest.h>

#include "app/RenderFixture.h"
#include "ar/ARButton.h"
#include "ar/AROverlay.h"
#include "ar/ArAutoAttachRemover.h"
#include "ar/ArCamera.h"
#include "ar/Environment.h"
#include "ar/SkarvoMarker.h"
#include "ar/ThreeDModeButton.h"
#include "artracker/SyntheticMarkerScene.h"
#include "core/ActionCommand.h"
#include "core/Game.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/server/Dealer.h"
#include "data/server/DealerData.h"
#include "platform/ar/MarkerTarget.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/ar/SyntheticFrameSource.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIWidget.h"
#include "support/ScriptedKeys.h"

namespace {

// The AR camera's mask starts with the video layer alone, while the product layer is handed to
// ArCamera separately. The two numbers must differ for video and furniture to be told apart.
constexpr int kProductLayer = 8;
constexpr int kVideoLayer = 9;

// The AR part of the app built in code: the AR camera with the tracking
// package, the room environment, the overlay, markers and one cabinet.
struct ArRig {
    // Held by reference: the world has to outlive the rig.
    World& world;
    GameObject* arCamera = nullptr;
    MarkerTracking* tracking = nullptr;
    ArCamera* arCam = nullptr;
    // Set this before calling AddMarker; a marker added while it is null gets nothing to show or
    // hide.
    GameObject* furniture = nullptr;
    GameObject* environment = nullptr;
    AROverlay* overlay = nullptr;
    UIWidget* overlayWidget = nullptr;
    ARButton* button = nullptr;
    // Messages of every level, in the order they came. Tests clear it to look at one step on its
    // own.
    std::vector<std::string> log;
    int logListener = 0;
    int frameMarker = -1;  // id drawn in the next synthetic frames, -1 none
    SyntheticMarkerScene scene;

    explicit ArRig(World& w) : world(w) {
        // The listener captures this rig, which is why the destructor has to take it off the log
        // again.
        logListener = Log::AddListener([this](Log::Level, const std::string& m, const Object*) { log.push_back(m); });
        arCamera = world.CreateGameObject("AR Camera");
        auto* cam = arCamera->AddComponent<Camera>();
        cam->fieldOfView = float(CameraIntrinsics::kDefaultVerticalFov);
        cam->nearClipPlane = 0.05f;
        cam->farClipPlane = 20;
        cam->cullingMask = 1u << kVideoLayer;
        // The tracking sits on an object of its own, so switching the AR camera object off does
        // not switch the tracking object off with it.
        tracking = world.CreateGameObject("AR Session")->AddComponent<MarkerTracking>();
        tracking->camera = cam;
        tracking->limitedFrames = 2;
        arCam = arCamera->AddComponent<ArCamera>();
        arCam->camera = cam;
        arCam->productLayers = 1u << kProductLayer;
        arCam->arCameraLayer = kVideoLayer;
        // Off from the start, as in the room view; the AR button turns it on and off.
        arCamera->SetActive(false);

        environment = world.CreateGameObject("Environment");
        environment->AddComponent<Environment>();
        GameObject* ov = world.CreateGameObject("Overlay");
        overlayWidget = ov->AddComponent<UIWidget>();
        overlay = ov->AddComponent<AROverlay>();
        button = world.CreateGameObject("AR Button")->AddComponent<ARButton>();
        button->arCamera = arCamera;

        // The same vertical field of view as the camera above, so the drawn frames fit the lens
        // the view assumes.
        scene.intrinsics = CameraIntrinsics::FromFieldOfView(640, 360, CameraIntrinsics::kDefaultVerticalFov);
        scene.pose.position = {0.02f, 0.03f, 0.9f};
        scene.pose.rotation = Quaternion::Euler(-35, 10, 0) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
        // Called for each frame and reads frameMarker at that moment, so assigning to it changes
        // what the camera sees from the next tick on. It returns true each time, so the recording
        // never runs out. The world keeps this callback and through it a pointer to the rig, so do
        // not tick the world once the rig is gone, and do not copy or move the rig.
        tracking->SetSource(std::make_unique<SyntheticFrameSource>([this](int, ArFrame& f) {
            scene.markerId = frameMarker < 0 ? 0 : frameMarker;
            f = frameMarker < 0 ? scene.RenderEmpty() : scene.Render();
            return true;
        }));
    }
    ~ArRig() { Log::RemoveListener(logListener); }

    // An empty series list makes a marker independent of the series, and an empty dealer lets it
    // count for any dealer. The printed size is taken from the scene, because a different one
    // would put the recovered pose at the wrong distance.
    SkarvoMarker* AddMarker(const std::string& name, int id, std::vector<int> series, std::string dealer = "") {
        GameObject* go = world.CreateGameObject(name);
        auto* target = go->AddComponent<MarkerTarget>();
        target->markerId = id;
        target->printedSize = float(scene.markerSize);
        auto* m = go->AddComponent<SkarvoMarker>();
        m->seriesID = std::move(series);
        m->dealer = std::move(dealer);
        if (furniture) m->enableTargets.push_back(furniture);
        return m;
    }

    // A red cabinet, 60 cm wide, standing at x on the floor.
    GameObject* AddCabinet(float x) {
        GameObject* go = world.CreateGameObject("Cabinet");
        go->layer = kProductLayer;
        go->transform()->SetPosition({x, 0.3f, 0});
        go->AddComponent<MeshFilter>()->sharedMesh = MeshFactory::Box({0.3f, 0.6f, 0.3f});
        auto* mat = world.assets().Create<Material>("red");
        // Unlit, so the colour on screen does not depend on lights and the render test can use
        // tight limits for red and green.
        mat->shader = "Unlit";
        mat->SetColor("_Color", Color(1, 0, 0, 1));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        // Markers are centred on products, so without this component the cabinet would not count
        // when AR starts.
        go->AddComponent<StandardConfigurator::Product>();
        return go;
    }

    // Compares whole lines, so a message with anything before or after the text does not match.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

// Gives each test a world of its own with one dealer, whose e-mail address decides which
// dealer-bound markers count. The rig is a local of the test body and is therefore gone before
// TearDown destroys the world.
class ArViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        world = std::make_unique<World>(std::string(SKARVO_SOURCE_DIR) + "/content");
        dealer = world->assets().Create<Dealer>("dealer");
        dealer->SetEmail("shop@example.com");
    }
    void TearDown() override { world.reset(); }
    std::unique_ptr<World> world;
    Dealer* dealer = nullptr;
};

}  // namespace

TEST_F(ArViewTest, MarkersCountBySeriesAndDealer) {
    ArRig rig(*world);
    // Created before the markers so that each of them takes it as its target.
    rig.furniture = world->CreateGameObject("Furniture");
    rig.furniture->SetActive(false);  // shown only while a marker is tracked
    SkarvoMarker* both = rig.AddMarker("Marker 3+7", 1, {3, 7});
    SkarvoMarker* free = rig.AddMarker("Marker free", 2, {});
    SkarvoMarker* other = rig.AddMarker("Marker other dealer", 3, {7}, "other@example.com");
    SkarvoMarker* own = rig.AddMarker("Marker own dealer", 4, {7}, "shop@example.com");
    world->Tick();

    // Series 7 turns on the marker whose list is {3, 7} and leaves the one with an empty list off;
    // -1 does the reverse. The third call goes back to 7, which the table below depends on.
    SkarvoMarker::SetActiveMarkers(7);
    EXPECT_TRUE(both->active);
    EXPECT_FALSE(free->active);
    SkarvoMarker::SetActiveMarkers(-1);
    EXPECT_FALSE(both->active);
    EXPECT_TRUE(free->active);
    SkarvoMarker::SetActiveMarkers(7);

    rig.button->OnClick();
    ASSERT_TRUE(ARButton::arOn);
    EXPECT_FALSE(rig.environment->activeSelf());
    EXPECT_TRUE(rig.arCamera->activeSelf());

    // With series 7 active, marker 2 fails on the series, marker 3 has the right series but
    // another dealer, and markers 4 and 1 pass both tests. The line is the exact log text, and
    // counts says whether the furniture should appear and the overlay disappear.
    struct Case {
        int marker;
        const char* line;
        bool counts;
    } cases[] = {
        {2, "Found/lost tracker Marker free but ignored because it was inactive", false},
        {3, "Found/lost tracker Marker other dealer but ignored because incorrect dealer", false},
        {4, "Found tracker Marker own dealer", true},
        {1, "Found tracker Marker 3+7", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        rig.log.clear();
        rig.frameMarker = c.marker;
        // A single frame is enough for a marker to be found.
        world->Tick();
        EXPECT_TRUE(rig.Logged(c.line));
        EXPECT_EQ(SkarvoMarker::isTrackingAnything(), c.counts);
        EXPECT_EQ(rig.furniture->activeSelf(), c.counts);
        EXPECT_FLOAT_EQ(rig.overlayWidget->GetAlpha(), c.counts ? 0.0f : 1.0f);
        // Out of view: held through a short cover (a hand passing), lost after it.
        rig.frameMarker = -1;
        // Four empty frames fall within the hold, so a counting marker still counts. The sixteen
        // that follow bring the total to twenty, which is past it.
        for (int i = 0; i < 4; ++i)
            world->Tick();
        EXPECT_EQ(SkarvoMarker::isTrackingAnything(), c.counts);
        for (int i = 0; i < 16; ++i)
            world->Tick();
        EXPECT_FALSE(SkarvoMarker::isTrackingAnything());
        // Each event logged once, however many states it passed through (an
        // ignored marker says the same line when found and when lost).
        EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), c.line), c.counts ? 1 : 2);
    }
    // The log is cleared at the start of each row, so this line belongs to marker 1, the last one
    // shown.
    EXPECT_TRUE(rig.Logged("Lost tracker Marker 3+7"));
    EXPECT_FALSE(rig.furniture->activeSelf());
    world->Tick();
    EXPECT_FLOAT_EQ(rig.overlayWidget->GetAlpha(), 1.0f);
    (void)other;
    (void)own;

    // A second click on the same button leaves AR and has to undo what the first one switched.
    rig.button->OnClick();
    EXPECT_FALSE(ARButton::arOn);
    EXPECT_TRUE(rig.environment->activeSelf());
    EXPECT_FALSE(rig.arCamera->activeSelf());
    EXPECT_TRUE(rig.overlay->hidden);
}

// Enters AR twice, first without and then with products, because centring happens on entering.
TEST_F(ArViewTest, MarkersCentreOnTheFurniture) {
    ArRig rig(*world);
    SkarvoMarker* series = rig.AddMarker("Series marker", 1, {7});
    SkarvoMarker* free = rig.AddMarker("Free marker", 2, {});
    series->gameObject()->transform()->SetPosition({5, 0, 1});
    free->gameObject()->transform()->SetPosition({5, 0, 1});
    world->Tick();

    rig.button->OnClick();  // no products: the markers stay
    EXPECT_FLOAT_EQ(series->gameObject()->transform()->position().x, 5);
    // Leaves AR, so that the next click enters it again with the cabinets in place.
    rig.button->OnClick();

    rig.AddCabinet(-1.0f);
    rig.AddCabinet(2.0f);
    world->Tick();
    rig.button->OnClick();
    Vector3 p = series->gameObject()->transform()->position();
    // Halfway between the cabinets at -1 and 2: (-1 + 2) / 2 = 0.5. The z of 1 stays although both
    // cabinets stand at z 0, so the marker moves sideways only.
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 1);
    EXPECT_FLOAT_EQ(free->gameObject()->transform()->position().x, 5);  // series-independent markers stay
}

TEST_F(ArViewTest, AutoAttachRemovalAndNoCamera) {
    ArRig rig(*world);
    world->CreateGameObject("Remover")->AddComponent<ArAutoAttachRemover>();
    world->Tick();
    // The component does its work within the first tick and is gone afterwards. That is why the
    // direct call below finds nothing left to remove and has to report an error.
    EXPECT_EQ(world->FindObjectOfType<ArAutoAttachRemover>(), nullptr);
    std::string error;
    EXPECT_FALSE(rig.tracking->RemoveAutoAttach(error));  // already gone
    EXPECT_FALSE(error.empty());

    // A source that cannot open: the button stays off and says why.
    struct Closed : IFrameSource {
        bool IsOpen() const override { return false; }
        bool Read(ArFrame&) override { return false; }
        // This text ends up in the error shown to the user, after "cannot open".
        std::string Description() const override { return "/dev/video9"; }
    };
    // A second world keeps this rig's camera, tracking and button apart from those of the first.
    // It is declared before its rig, so it is destroyed after it.
    World other(std::string(SKARVO_SOURCE_DIR) + "/content");
    ArRig noCamera(other);
    noCamera.tracking->SetSource(std::make_unique<Closed>());
    other.Tick();
    noCamera.button->OnClick();
    EXPECT_FALSE(ARButton::arOn);
    EXPECT_EQ(noCamera.tracking->sourceError(), "cannot open /dev/video9");
}

// The 3D mode is the AR view on the markers printed for every series: the
// room, its undo history and the series stay, and every way out (Escape, the
// back button, the toggle) brings the room view of that series back.
TEST_F(ArViewTest, ThreeDModeKeepsTheRoomAndEveryWayOutLeadsBack) {
    using StandardConfigurator::RuntimeUndo;
    ArRig rig(*world);
    // Escape is handed out by Game, so the Escape way out needs this object in the world.
    world->CreateGameObject("Game")->AddComponent<StandardConfigurator::Game>();
    // Starts hidden; the mode shows it on entering and hides it again on leaving.
    GameObject* back = world->CreateGameObject("Back to the room");
    back->SetActive(false);
    rig.button->backButton = back;
    SkarvoMarker* series = rig.AddMarker("Series marker", 1, {7});
    SkarvoMarker* free = rig.AddMarker("3D marker", 2, {});
    GameObject* cabinet = rig.AddCabinet(0.5f);
    DealerData::Series seven;
    seven.serieID = 7;
    // The current series is given by the address of a local variable, so the test sets it back to
    // null before that variable goes away.
    DealerData::Series::SetCurrent(&seven);
    SkarvoMarker::SetActiveMarkers(7);
    // One recorded step that does nothing. The count staying at 1 shows that entering and leaving
    // neither clear the history nor add to it.
    RuntimeUndo::Record(std::make_shared<StandardConfigurator::ActionCommand>([] {}));
    world->Tick();

    struct Way {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Escape", [&] { ScriptedKeys(*world).Press({KeyCode::Escape}); }},
        {"back button", [&] { rig.button->Leave(); }},
        {"the toggle", [&] { rig.button->OnClick(); }},
    };
    // Each round starts from what the previous way out left behind, so the loop also checks that
    // the mode can be entered again.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Moves the active markers from series 7 to the series-independent ones without a call to
        // SetActiveMarkers here; leaving must bring series 7 back by itself.
        rig.button->Enter3DMode();
        world->Tick();
        ASSERT_TRUE(ARButton::arOn);
        EXPECT_TRUE(ARButton::threeDMode);
        EXPECT_TRUE(free->active);
        EXPECT_FALSE(series->active);
        EXPECT_TRUE(back->activeSelf());
        EXPECT_FALSE(rig.environment->activeSelf());
        EXPECT_TRUE(cabinet->activeSelf());
        EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
        ASSERT_NE(DealerData::Series::current(), nullptr);

        way.leave();
        world->Tick();
        EXPECT_FALSE(ARButton::arOn);
        EXPECT_FALSE(ARButton::threeDMode);
        EXPECT_TRUE(series->active);
        EXPECT_FALSE(free->active);
        EXPECT_FALSE(back->activeSelf());
        EXPECT_TRUE(rig.environment->activeSelf());
        EXPECT_FALSE(rig.arCamera->activeSelf());
        EXPECT_TRUE(cabinet->activeSelf());
        EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    }
    // Escape in the room view is not the AR view's any more.
    EXPECT_FALSE(StandardConfigurator::Game::Escape());
    DealerData::Series::SetCurrent(nullptr);
}

// The 3D-mode button shows where a marker printed for every series counts for
// this dealer and a camera can be had; without a camera the mode says so and
// stays off.
TEST_F(ArViewTest, ThreeDModeIsOfferedOnlyWithItsMarkerAndACamera) {
    struct Closed : IFrameSource {
        bool IsOpen() const override { return false; }
        bool Read(ArFrame&) override { return false; }
        std::string Description() const override { return "/dev/video9"; }
    };
    struct Case {
        const char* name;
        std::vector<int> series;
        std::string dealer;
        int camera;  // 0 none, 1 open, 2 configured but not made yet, 3 one that cannot open
        bool shown;
    } cases[] = {
        {"no 3D marker", {7}, "", 1, false},
        {"3D marker for every dealer", {}, "", 1, true},
        {"3D marker of this dealer", {}, "shop@example.com", 1, true},
        {"3D marker of another dealer", {}, "other@example.com", 1, false},
        {"no camera", {}, "", 0, false},
        {"a camera to open", {}, "", 2, true},
        {"a camera that cannot open", {}, "", 3, false},
    };
    // Every row gets a world, dealer and rig of its own, so markers and sources do not carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(std::string(SKARVO_SOURCE_DIR) + "/content");
        Dealer* d = w.assets().Create<Dealer>("dealer");
        d->SetEmail("shop@example.com");
        ArRig rig(w);
        if (c.camera == 0 || c.camera == 2) rig.tracking->SetSource(nullptr);
        if (c.camera == 3) rig.tracking->SetSource(std::make_unique<Closed>());
        // The factory yields nothing when called, yet the button is expected to show: being able
        // to ask for a camera is enough, and none has to be made for the offer.
        if (c.camera == 2) MarkerTracking::sourceFactory() = [] { return std::unique_ptr<IFrameSource>(); };
        rig.AddMarker("Marker", 1, c.series, c.dealer);
        GameObject* button = w.CreateGameObject("3D mode");
        // The component sits on the AR button's object and switches a different one, so hiding the
        // 3D button does not turn off the component that decides about it.
        rig.button->gameObject()->AddComponent<ThreeDModeButton>()->button = button;
        // Makes the open fail before the tick in which the button is shown or hidden.
        if (c.camera == 3) rig.tracking->Initialise();
        w.Tick();
        EXPECT_EQ(button->activeSelf(), c.shown);
        if (c.camera == 0 || c.camera == 3) {
            // Entering is tried even though the button is hidden, because the mode itself must
            // also refuse to start without a camera.
            rig.button->Enter3DMode();
            EXPECT_FALSE(ARButton::arOn);
        }
        // The factory is static. Left in place, it would make a later row or test look as if a
        // camera could be had.
        MarkerTracking::sourceFactory() = nullptr;
    }
}

class ArRenderTest : public RenderFixture {};

// Checks the picture itself: red at the cabinet and grey video in the corner while the marker is
// tracked, then no red at the same pixel once it is lost.
TEST_F(ArRenderTest, FurnitureDrawsOnTheMarkerOverTheVideo) {
    width = 640;
    height = 360;
    ArRig rig(*world);
    // Assigned before AddMarker, so the marker shows the cabinet when found and hides it when
    // lost.
    rig.furniture = rig.AddCabinet(0);
    SkarvoMarker* marker = rig.AddMarker("Marker", 1, {7});
    marker->gameObject()->transform()->SetPosition({0, 0, 0});
    world->Tick();
    SkarvoMarker::SetActiveMarkers(7);
    rig.button->OnClick();
    rig.frameMarker = 1;
    world->Tick();
    world->Tick();
    ASSERT_TRUE(SkarvoMarker::isTrackingAnything());
    ASSERT_TRUE(Render());

    Camera* cam = rig.arCamera->GetComponent<Camera>();
    // The cabinet's middle, 0.3 m above the marker, put through the AR camera. Red at this pixel
    // means that the tracked pose and the drawn furniture agree. The position is kept to look at
    // the same spot after the loss.
    Vector3 atMarker = cam->WorldToScreenPoint({0, 0.3f, 0});
    Color cabinet = MeanAround({atMarker.x, atMarker.y}, 4);
    EXPECT_GT(cabinet.r, 0.8f);
    EXPECT_LT(cabinet.g, 0.2f);
    Color corner = MeanAround({20, 20}, 4);  // video background: the grey camera image
    // Nearly equal red and green mean grey, and the lower limit on the next line rules out a black
    // background with no video drawn.
    EXPECT_NEAR(corner.r, corner.g, 0.05f);
    EXPECT_GT(corner.g, 0.2f);

    rig.frameMarker = -1;
    for (int i = 0; i < 20; ++i)  // past the hold
        world->Tick();
    ASSERT_FALSE(SkarvoMarker::isTrackingAnything());
    ASSERT_TRUE(Render());
    Color gone = MeanAround({atMarker.x, atMarker.y}, 4);
    // Grey video gives a difference near 0 and the red cabinet one near 1, so this holds only if
    // the cabinet is no longer drawn there.
    EXPECT_LT(gone.r - gone.g, 0.1f);
    EXPECT_FLOAT_EQ(rig.overlayWidget->GetAlpha(), 1.0f);
}
