// A room saved through the real service comes back by its scene id as the
// same text and rebuilds the same room; an unknown id and a service that is
// not there leave the room as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DataTestSupport.h"
#include "ServiceSession.h"
#include "catalogue/CatalogueFixture.h"
#include "catalogue/SkarvoProductOverview.h"
#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "data/server/Extensions.h"
#include "data/server/Gallery.h"
#include "data/server/ServerConfig.h"
#include "data/server/WWWFormPlus.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Base64Encoding.h"
#include "platform/system/Settings.h"

namespace {

using catalogue_test::CatalogueFixture;
using Ombrix::ServerUtilities::Extensions;
using Ombrix::ServerUtilities::ServerConfig;
using Ombrix::ServerUtilities::WWWFormPlus;
using StandardConfigurator::Product;

// Each test gets its own service process and furnished room. Save posts a packed room and returns
// its id, Stored reads the raw text back by that id, and LoadById puts it into the world, so a
// test can tell a storage error from a rebuilding error.
class SceneStorageTest : public CatalogueFixture {
protected:
    // The skip comes first, so a build with no service reports the tests as skipped instead of
    // failed. Both macros return from SetUp at once, so the room is added only when the service is
    // up and the settings point at it.
    void SetUp() override {
        if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        AddRoom();
    }
    // The offsets are static and would carry over into the next test of the same process. gtest
    // calls TearDown after a failed or skipped SetUp as well, so the reset does not depend on how
    // far the test came.
    void TearDown() override {
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
    }

    // Puts several kinds of state into one room: a changed material, attached products, an
    // accessory, a mirrored door and a driver offset. The closing tick runs a frame before a
    // caller packs the room.
    void Furnish() {
        SkarvoProduct* module = OnWall("WALL_MODULE_70", {0.35f, 0.45f});
        module->ChangeMaterial(Mat("16"), true);
        On(module, 1, "SHELF_70");
        // The lighting kit: the light with its cable grommet.
        for (AccessoryGroup& g : module->accessoryButtons)
            if (g.mainProduct && g.mainProduct->GetKey() == "LED_LIGHT_70") g.Attach();
        SkarvoProduct* side = OnWall("WALL_MODULE_35_TALL", {-0.6f, 0.3f});
        SkarvoProduct* door = On(side, 10, "DOOR_35_TALL");
        // A scale of -1 on x mirrors the door, so the room also holds a transform with a negative
        // scale.
        door->transform()->SetLocalScale({-1, 1, 1});
        SkarvoProductOverview::SetDriverCountOffset(1);
        world.Tick();
    }

    // What the save-and-send request posts, minus a real screenshot and body.
    std::string Save(const std::string& sceneData) {
        const std::string email = "kunde@example.com";
        // The length is given because the literal holds zero bytes, and a plain C string would end
        // at the first one after 4 bytes. The picture is 11 + 64 + 2 = 77 bytes, which become 104
        // Base64 characters.
        const std::string jpeg =
            std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(64, 'x') + "\xFF\xD9";
        WWWFormPlus form;
        form.AddField("tokenID", email);
        // The hash covers the same address that goes out as tokenID, so the two fields must be
        // changed together.
        form.AddField("token", Extensions::MD5Hash(email + ServerConfig::SharedSalt()));
        form.AddField("sceneData", sceneData);
        form.AddField("tekst", "%3Cp%3EKonfiguration%3C%2Fp%3E");
        form.AddField("image", Base64Encoding::Encode(jpeg));
        form.AddField("email", email);
        std::string id, error;
        // Kept apart from id and error, since either may be an empty string when the answer is in.
        bool done = false;
        Extensions::DownloadRequest(
            &form, ServerConfig::Endpoint("/app/SaveAndSandScene.aspx"),
            [&](const std::string& e) {
                error = e, done = true;
            },
            [&](const std::string& body) {
                // An answer without a sceneID gives "", which the caller's length check then
                // rejects; a body that is not JSON throws here.
                id = nlohmann::json::parse(body).value("sceneID", "");
                done = true;
            });
        // The callbacks run while Pump ticks the world. EXPECT is used because the ASSERT macros
        // need a function that returns void.
        EXPECT_TRUE(ServiceSession::Pump(world, [&] {
            return done;
        }));
        EXPECT_EQ(error, "");
        return id;
    }
    // The stored text as the service hands it out.
    std::string Stored(const std::string& id) {
        WWWFormPlus form = SceneLoader::GetWWWForm(id);
        // Stays in place when the request fails, so a failure cannot pass for a scene stored as an
        // empty text.
        std::string text = "(none)";
        bool done = false;
        Extensions::DownloadJsonRequest<SceneLoader::SerializedJsonScene>(
            &form, SceneLoader::getSceneUrl(),
            [&](const std::string&) {
                done = true;
            },
            [&](SceneLoader::SerializedJsonScene s) {
                text = s.sceneData, done = true;
            });
        EXPECT_TRUE(ServiceSession::Pump(world, [&] {
            return done;
        }));
        return text;
    }
    // The failure text, or "" after a successful load.
    std::string LoadById(const std::string& id) {
        // The marker means that neither callback has run. Success clears the text, so a failure
        // without a message is renamed to "(empty failure)"; otherwise it would read as a success.
        std::string result = "(pending)";
        SceneLoader::LoadFromId(
            id,
            [&](const std::string& e) {
                result = e.empty() ? "(empty failure)" : e;
            },
            [&](const SerializedScene&) {
                result.clear();
            });
        EXPECT_TRUE(ServiceSession::Pump(world, [&] {
            return result != "(pending)";
        }));
        // One more frame runs after the callback before the caller looks at the room.
        world.Tick();
        return result;
    }
    // Rooms are compared through this text, so equal rooms must pack in the same order and number
    // format.
    std::string Pack() { return SerializedScene::PackFromScene().ToJson(); }

    // As a member of the derived class it is destroyed before the base fixture's members, and only
    // after TearDown has run.
    ServiceSession service;
};

TEST_F(SceneStorageTest, SavedRoomIsStoredByteForByteAndReopensByIdAsTheSameRoom) {
    Furnish();
    const std::string sent = Pack();
    // Taken before the extra shelf is added, so the later comparison shows that loading removes
    // what the stored room does not hold.
    const size_t products = Product::all.size();
    const std::string id = Save(sent);
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(Stored(id), sent);

    // The room changes, then the stored one replaces it.
    OnWall("WALL_SHELF_70", {1.2f, 0.8f});
    // Moves the offset away from the 1 that Furnish set, so the room differs from the stored one
    // in more than its products.
    SkarvoProductOverview::SetDriverCountOffset(0);
    world.Tick();
    EXPECT_EQ(LoadById(id), "");
    EXPECT_EQ(Product::all.size(), products);
    // Packing the reopened room again must give the very text that was sent, which covers more
    // than the product count above.
    EXPECT_EQ(Pack(), sent);
    // Opening a stored room must not leave a step that undo could take back.
    EXPECT_EQ(StandardConfigurator::RuntimeUndo::undoCount(), 0u);
}

TEST_F(SceneStorageTest, UnknownIdAndMissingServiceFailAndLeaveTheRoom) {
    Furnish();
    const std::string before = Pack();
    // The id has the 32 characters of a real one, so it is refused for being unknown and not for
    // its length.
    EXPECT_EQ(LoadById("0123456789abcdef0123456789abcdef"), "Scene not found");
    EXPECT_EQ(Pack(), before);

    // Only the address changes; the service itself keeps running. The session's destructor removes
    // the setting, so the next test does not inherit it.
    Settings::App().Set("serviceBaseAddress", "http://127.0.0.1:" + std::to_string(ClosedPort()));
    const std::string failure = LoadById("0123456789abcdef0123456789abcdef");
    EXPECT_NE(failure, "");
    // "(pending)" would mean that Pump gave up before the client reported a failure. The wording
    // of the failure is left open.
    EXPECT_NE(failure, "(pending)");
    EXPECT_EQ(Pack(), before);
}

// The gallery's stored scenes, fetched by their ids, rebuild every product they name.
TEST_F(SceneStorageTest, GalleryScenesOpenByIdCompletely) {
    auto* gallery = world.assets().Create<Gallery>("gallery");
    // Two flags, so that a failed download ends the wait at once and is then reported by the check
    // on ok.
    bool finished = false, ok = false;
    gallery->Download([&](bool success) {
        finished = true, ok = success;
    });
    ASSERT_TRUE(ServiceSession::Pump(world, [&] {
        return finished;
    }));
    ASSERT_TRUE(ok);
    ASSERT_FALSE(gallery->data.scenes.empty());
    for (const auto& entry : gallery->data.scenes) {
        SCOPED_TRACE(entry.name);
        // The text is read separately from the load, to learn how many products the scene names
        // before counting those that were built.
        const std::string stored = Stored(entry.sceneID);
        SerializedScene scene;
        std::string error;
        ASSERT_TRUE(SerializedScene::FromJson(stored, scene, error)) << error;
        // Clears what earlier scenes logged, so the two checks below speak for this scene alone.
        warnings.clear();
        EXPECT_EQ(LoadById(entry.sceneID), "");
        EXPECT_FALSE(Warned("is null")) << ::testing::PrintToString(warnings);
        EXPECT_FALSE(Warned("No product template")) << ::testing::PrintToString(warnings);
        size_t placed = 0;
        for (Product* p : Product::all)
            placed += p->gameObject()->activeSelf();
        // Inactive products add 0 to the count. More active products than the scene lists are
        // accepted, fewer are not.
        EXPECT_GE(placed, scene.products.size());
    }
}

}  // namespace
