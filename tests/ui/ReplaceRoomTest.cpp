// A stored room opened from the gallery or a scene button takes the place of
// the customer's only once they agree, and only once it has arrived.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "MenusFixture.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/server/Gallery.h"
#include "platform/net/HttpForm.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/render/ImageCodec.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "ui/ButtonTemplate.h"
#include "ui/ExpandableList.h"
#include "ui/GallerySelector.h"
#include "ui/GenericPopup.h"
#include "ui/LoadSceneButton.h"
#include "ui/SeriesMenu.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

class ReplaceRoomTest : public MenusFixture {
protected:
    ReplaceRoomTest() {
        std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json");
        std::stringstream living;
        living << in.rdbuf();
        const std::string stored =
            nlohmann::json{{"success", true}, {"status", "OK"}, {"sceneData", living.str()}}.dump();
        // The tile's picture comes: a missing one would have the list asked for again.
        const std::vector<uint8_t> white(4 * 4 * 3, 255);
        const std::vector<uint8_t> png = ImageCodec::EncodePng(4, 4, 3, white.data());
        service.On("living.png",
                   [png](const HttpRequest&) { return HttpResponse::Ok(std::string(png.begin(), png.end())); });
        service.On("/app/getScene.aspx", [stored](const HttpRequest& r) {
            const HttpFormField* id = r.form() ? r.form()->Find("sceneID") : nullptr;
            if (id && id->text == "living") return HttpResponse::Ok(stored);
            return HttpResponse::Ok(R"({"success": false, "status": "No scene with that id"})");
        });
    }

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
    // A floor module from the left menu: the customer's room, one undo step.
    void Furnish() {
        GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
        if (!floors->GetComponent<ExpandableList>()->open()) Click(floors);
        Run(0.5f);
        ASSERT_NE(DragOut(Tile(floors, "FLOOR_MODULE_70"), {700, 420}), nullptr);
        ASSERT_EQ(RuntimeUndo::undoCount(), 1u);
    }
    // The LED driver notice that the stored room's lights bring.
    void AnswerNotices() {
        for (int i = 0; i < 3 && GenericPopup::instance()->visible(); ++i) {
            Click("Popup/Card/Ok");
            Run(0.3f);
        }
    }
};

TEST_F(ReplaceRoomTest, GalleryTileAsksBeforeReplacingAFurnishedRoom) {
    ASSERT_TRUE(Build());
    auto* window = world.FindObjectOfType<GallerySelector>(true);
    ASSERT_NE(window, nullptr);
    window->gallery->data.scenes.push_back({"Living room", "living.png", "living", 1});
    const auto openTile = [&] {
        Click("RoomButtons/GalleryButton");
        ASSERT_TRUE(window->open());
        ASSERT_FALSE(window->tiles().empty());
        Click(window->tiles()[0]->gameObject());
    };

    // Over an empty room it opens at once.
    openTile();
    ASSERT_TRUE(TickUntil(world, [&] { return !window->open(); }));
    EXPECT_GE(Placed(), 12);
    AnswerNotices();

    // Over the customer's work it asks; "Cancel" keeps the room and its undo history.
    seriesMenu->Open();
    Run(0.5f);
    Furnish();
    const int furnished = Placed();
    openTile();
    EXPECT_EQ(PopupTitle(), "Open this stored room?");
    Click("Popup/Card/Cancel");
    Run(1.0f);
    EXPECT_EQ(Placed(), furnished);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    EXPECT_TRUE(window->open());

    // "Ok" opens the stored room in its place.
    Click(window->tiles()[0]->gameObject());
    ASSERT_EQ(PopupTitle(), "Open this stored room?");
    Click("Popup/Card/Ok");
    ASSERT_TRUE(TickUntil(world, [&] { return !window->open(); }));
    EXPECT_GE(Placed(), 12);
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
}

// The room is replaced once the stored one has arrived: a failed load leaves it as it was.
TEST_F(ReplaceRoomTest, SceneButtonWhoseRoomCannotBeOpenedKeepsTheCustomersRoom) {
    ASSERT_TRUE(Build());
    Furnish();
    const int furnished = Placed();
    GameObject* fixed = world.CreateGameObject("Scene button", interface->transform());
    auto* area = fixed->AddComponent<UIWidget>();
    area->raycastTarget = true;
    area->depth = 100;
    area->SetDimensions(120, 48);
    fixed->transform()->SetLocalPosition({640, 300, 0});  // over the room, clear of the menus
    fixed->AddComponent<LoadSceneButton>()->sceneId = "gone";
    Frames(2);
    Click(fixed);
    ASSERT_EQ(PopupTitle(), "Open this stored room?");
    Click("Popup/Card/Ok");
    ASSERT_TRUE(TickUntil(world, [&] { return log.Contains(Log::Level::Warning, "Scene load failed"); }));
    Run(0.5f);
    EXPECT_EQ(Placed(), furnished);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
}

}  // namespace
