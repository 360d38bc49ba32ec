// The room kept beside the settings after every change and offered back when
// the next run shows its room.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MenusFixture.h"
#include "app/RoomAutosave.h"
#include "app/SceneSnapshotKeeper.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/ActionCommand.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "platform/scene/GameObject.h"
#include "platform/system/StoredFile.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UILabel.h"
#include "ui/ExpandableList.h"
#include "ui/GenericPopup.h"
#include "ui/LoadingScreen.h"
#include "ui/StartupState.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

const char* const kLiving = SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RoomAutosaveTest : public MenusFixture {
protected:
    // The start-up flow to the room, the autosave made before it runs as the app shell makes it.
    bool Open(const std::string& sceneFile = "") {
        StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
        if (!StartRoom(false)) return false;
        autosave = world.CreateGameObject("Room Autosave")->AddComponent<RoomAutosave>();
        if (!sceneFile.empty())
            world.CreateGameObject("Scene Snapshots")->AddComponent<SceneSnapshotKeeper>()->sceneFile = sceneFile;
        if (!TickUntil(
                world, [] { return StartupState::Current() == StartupState::Step::Room; }, 400))
            return false;
        if (!FindMenus()) return false;
        Run(0.5f);
        return true;
    }

    std::string Kept() const {
        std::string text;
        return StoredFile::Read(RoomAutosave::kName, text) ? text : std::string();
    }
    bool KeptExists() const { return std::filesystem::exists(StoredFile::Location(RoomAutosave::kName)); }
    static int Placed() {
        int n = 0;
        for (Product* p : Product::all)
            n += p->gameObject()->activeInHierarchy();
        return n;
    }
    static std::string PopupTitle() {
        GenericPopup* popup = GenericPopup::instance();
        return popup && popup->visible() && popup->title ? popup->title->text() : std::string();
    }
    // Item numbers and counts of the room's bill, in its order.
    static std::string Bill() {
        std::string out;
        const auto overview = SkarvoProductOverview::OfRoom();
        for (const auto& line : overview->products)
            out += line.id + " x" + std::to_string(line.count) + "; ";
        return out;
    }
    static std::string Packed() { return SerializedScene::PackFromScene().ToJson(); }
    // A module from the left menu onto the floor: one change of the room.
    void PlaceModule(float x) {
        GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
        if (!floors->GetComponent<ExpandableList>()->open()) Click(floors);
        Run(0.5f);
        ASSERT_NE(DragOut(Tile(floors, "FLOOR_MODULE_70"), {x, 420}), nullptr);
    }

    RoomAutosave* autosave = nullptr;
};

TEST_F(RoomAutosaveTest, KeptAfterEachChangeOnceItSettlesAndRemovedWhenTheRoomIsEmptied) {
    ASSERT_TRUE(Open());
    // The start-up flow emptied the room for the first series: that is no work of the customer's.
    EXPECT_EQ(autosave->phase(), RoomAutosave::Phase::Keeping);
    EXPECT_FALSE(KeptExists());

    GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
    Click(floors);
    Run(0.5f);
    ASSERT_NE(DragOut(Tile(floors, "FLOOR_MODULE_70"), {600, 420}), nullptr);
    ASSERT_NE(DragOut(Tile(floors, "FLOOR_MODULE_70"), {800, 420}), nullptr);
    EXPECT_TRUE(autosave->unsaved());
    EXPECT_FALSE(KeptExists()) << "written before the changes settled";
    Run(autosave->delay + 0.1f);
    EXPECT_FALSE(autosave->unsaved());
    EXPECT_EQ(Kept(), Packed());
    SerializedScene kept;
    std::string error;
    ASSERT_TRUE(SerializedScene::FromJson(Kept(), kept, error)) << error;
    EXPECT_EQ(kept.products.size(), static_cast<size_t>(Placed()));

    // An undo is a change too.
    RuntimeUndo::Undo();
    Run(autosave->delay + 0.1f);
    EXPECT_EQ(Kept(), Packed());

    // "Start over" empties the room: nothing is left to continue with.
    Click("LeftMenu/ReturnToSeries");
    Click("Popup/Card/Ok");
    Run(autosave->delay + 0.5f);
    EXPECT_EQ(Placed(), 0);
    EXPECT_FALSE(KeptExists());
}

TEST_F(RoomAutosaveTest, YesOpensTheKeptRoomWithTheSameBill) {
    // The bill of the living room as the service's scene would open it.
    ASSERT_TRUE(StoredFile::Write(RoomAutosave::kName, ReadFile(kLiving)));
    ASSERT_TRUE(Open());
    ASSERT_EQ(autosave->phase(), RoomAutosave::Phase::Offering);
    EXPECT_EQ(PopupTitle(), "Continue where you left off?");
    EXPECT_EQ(Placed(), 0);
    Click("Popup/Card/Ok");
    Run(0.5f);
    EXPECT_EQ(autosave->phase(), RoomAutosave::Phase::Keeping);
    SerializedScene living;
    std::string error;
    ASSERT_TRUE(SerializedScene::FromJson(ReadFile(kLiving), living, error)) << error;
    EXPECT_GE(Placed(), static_cast<int>(living.products.size()));
    const std::string bill = Bill();
    EXPECT_FALSE(bill.empty());
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);

    // The same snapshot opened as a stored room gives the same bill.
    SceneLoader::OnLoadedScene({ReadFile(kLiving)}, nullptr, nullptr);
    Run(0.2f);
    EXPECT_EQ(Bill(), bill);
}

// "No", Escape, or a notice that takes the popup before the question is
// answered: the kept room stays until this run's room changes.
TEST_F(RoomAutosaveTest, NotOpenedItStaysUntilTheRoomChanges) {
    const std::string living = ReadFile(kLiving);
    ASSERT_TRUE(StoredFile::Write(RoomAutosave::kName, living));
    ASSERT_TRUE(Open());
    ASSERT_EQ(PopupTitle(), "Continue where you left off?");
    // A notice replaces the question; once it is answered, the question comes back.
    CatalogueServices::ShowPopup("Blocked", "The place is taken", "Ok");
    Run(0.2f);
    Click("Popup/Card/Ok");
    Run(0.2f);
    ASSERT_EQ(PopupTitle(), "Continue where you left off?");
    EXPECT_EQ(autosave->phase(), RoomAutosave::Phase::Offering);

    Click("Popup/Card/Cancel");
    Run(autosave->delay + 0.5f);
    EXPECT_EQ(autosave->phase(), RoomAutosave::Phase::Keeping);
    EXPECT_EQ(Placed(), 0);
    EXPECT_EQ(Kept(), living);

    PlaceModule(700);
    Run(autosave->delay + 0.1f);
    EXPECT_EQ(Kept(), Packed());
}

// A run that opens a stored room was asked for that room: no question, and
// the kept one is replaced only by a change the customer makes.
TEST_F(RoomAutosaveTest, AStoredRoomAskedForIsOpenedWithoutTheQuestion) {
    const std::string kept = R"({"seriesID":1,"products":[{"productKey":"FLOOR_MODULE_70","materialKey":"",)"
                             R"("suppProductIndex":-1,"localPos":{"x":0.5,"y":0.0}}],"drivers":0,"faders":0})";
    ASSERT_TRUE(StoredFile::Write(RoomAutosave::kName, kept));
    ASSERT_TRUE(Open(kLiving));
    Run(autosave->delay + 0.5f);
    EXPECT_EQ(autosave->phase(), RoomAutosave::Phase::Keeping);
    EXPECT_NE(PopupTitle(), "Continue where you left off?");
    EXPECT_GE(Placed(), 12);
    EXPECT_EQ(Kept(), kept);

    RuntimeUndo::Record(std::make_shared<StandardConfigurator::ActionCommand>([] {}));
    Run(autosave->delay + 0.1f);
    EXPECT_EQ(Kept(), Packed());
}

}  // namespace
