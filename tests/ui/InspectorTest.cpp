#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "MenusFixture.h"
#include "app/ClickedProductEraser.h"
#include "app/ControlsHint.h"
#include "ar/ARButton.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/server/Dealer.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Rect.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Json.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"
#include "platform/window/Screen.h"
#include "support/ScriptedKeys.h"
#include "support/SkarvoPoints.h"
#include "ui/AccessorySelector.h"
#include "ui/ButtonTemplate.h"
#include "ui/Console.h"
#include "ui/ExpandableList.h"
#include "ui/GenericPopup.h"
#include "ui/MaterialSelector.h"
#include "ui/PricelistWindow.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/ProductScreenRect.h"
#include "ui/UIProductInfo.h"
#include "ui/WindowBase.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

// Reads the inspector's widgets as plain strings, so that a failed comparison prints material
// codes. Swatch buttons are named "Swatch " plus the code, and substr(7) cuts that prefix: "Swatch
// 16" gives "16".
class InspectorTest : public MenusFixture {
protected:
    std::vector<std::string> SwatchCodes() {
        std::vector<std::string> out;
        for (auto& b : inspector->materialSelector->buttons())
            if (b && b->gameObject()->activeInHierarchy()) out.push_back(b->gameObject()->name.substr(7));
        return out;
    }
    // The swatches that show their selection ring.
    std::vector<std::string> Marked() {
        // The ring is told by its alpha and not by whether its object is active, so a faded ring
        // counts as absent from 0.5 down.
        std::vector<std::string> out;
        for (auto& b : inspector->materialSelector->buttons()) {
            Transform* ring = b ? b->transform()->Find("Selected") : nullptr;
            if (ring && ring->gameObject()->GetComponent<UIWidget>()->GetAlpha() > 0.5f)
                out.push_back(b->gameObject()->name.substr(7));
        }
        return out;
    }
    // The swatches whose material name shows under them.
    std::vector<std::string> NamedSwatches() {
        std::vector<std::string> out;
        for (auto& b : inspector->materialSelector->buttons())
            if (b && b->label->GetAlpha() > 0.5f) out.push_back(b->gameObject()->name.substr(7));
        return out;
    }
    // Returns the sprite of the accessory's switch. A missing switch gives a readable text in
    // place of a sprite name, so the comparison fails with the key in its message and no null is
    // followed.
    std::string SwitchSprite(const std::string& key) {
        GameObject* row = InspectorPart(key);
        auto* dot = row ? row->GetComponent<UISprite>() : nullptr;
        return dot ? dot->spriteName : "(no switch " + key + ")";
    }
    // Keys pressed together for one frame, through the window's key-event path.
    void Keys(std::initializer_list<KeyCode> keys) {
        // Press() ticks the world twice, once with the keys down and once with them up; the extra
        // time lets a window that reacts finish closing.
        ScriptedKeys(world).Press(keys);
        Run(0.3f);
    }
    static std::vector<std::string> Codes(const std::vector<SkarvoMaterial*>& materials) {
        std::vector<std::string> out;
        for (SkarvoMaterial* m : materials)
            out.push_back(m->id);
        return out;
    }
};

TEST_F(InspectorTest, SwatchesFollowThePriceGroupWithoutExclusionsAndAChoiceIsOneUndoStep) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(inspector->currentTab(), 0);
    // Vectors compare in order, so the swatches must also stand in the order in which the module
    // lists its materials.
    EXPECT_EQ(SwatchCodes(), Codes(module->GetAvailableMaterials()));
    EXPECT_EQ(SwatchCodes().size(), 16u);
    const std::string start = module->hMaterial->id;
    EXPECT_EQ(Marked(), std::vector<std::string>{start});
    // The current swatch is named, and so is the one under the pointer while it is there.
    EXPECT_EQ(NamedSwatches(), std::vector<std::string>{start});
    pointer.MoveTo(CentreOf(InspectorPart("Swatch 16")));
    Run(0.1f);
    std::vector<std::string> named = NamedSwatches();
    // Which of the two names comes first depends on where the starting swatch sits, so both sides
    // are sorted. The check needs a starting material other than 16, or only one swatch would be
    // named.
    std::sort(named.begin(), named.end());
    std::vector<std::string> expected = {start, "16"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);
    pointer.MoveTo({700, 150});
    Run(0.1f);
    EXPECT_EQ(NamedSwatches(), std::vector<std::string>{start});

    // Counted from here because placing the module may have left steps of its own; only the
    // difference of one matters.
    const size_t steps = RuntimeUndo::undoCount();
    Click(InspectorPart("Swatch 16"));
    EXPECT_EQ(module->hMaterial->id, "16");
    EXPECT_EQ(Marked(), std::vector<std::string>{"16"});
    EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
    RuntimeUndo::Undo();
    EXPECT_EQ(module->hMaterial->id, start);
    RuntimeUndo::Redo();
    EXPECT_EQ(module->hMaterial->id, "16");

    // A material the dealer does not sell is not offered the next time the inspector opens.
    Dealer::instance()->data.MaterialExcludes().insert(CatalogueServices::FindMaterial("16")->NameKey());
    ClickAt({700, 150});  // the wall: nothing to inspect there
    EXPECT_FALSE(inspector->open());
    ClickAt(ScreenOf(module));
    ASSERT_TRUE(inspector->open());
    std::vector<std::string> codes = SwatchCodes();
    // One of the 16 swatches is excluded, which leaves 15; the count below shows that the right
    // one went.
    EXPECT_EQ(codes.size(), 15u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "16"), 0);
    // The exclusion was put into the shared Dealer instance and not into the inspector, so it has
    // to be taken out again by hand.
    Dealer::instance()->data.MaterialExcludes().clear();
}

// Point 50 carries the plinth and points 40 to 43 the legs. One click on the leg switch must fill
// all four leg points and clear the plinth, since the two exclude each other, and the switches
// must show what is really attached, also after an undo.
TEST_F(InspectorTest, AccessorySwitchesAttachGroupsAndFollowUndo) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    ShowTab(2);
    ASSERT_NE(ProductOnPoint(module, 50), nullptr);  // the plinth comes with a new module
    EXPECT_EQ(SwitchSprite("PLINTH_70"), AccessorySelector::kAttachedSprite);
    EXPECT_EQ(SwitchSprite("LEG"), AccessorySelector::kDetachedSprite);

    // Taken while the module still stands on its plinth, to compare with its height on legs.
    const float floorY = module->transform()->position().y;
    Click(InspectorPart("LEG"));
    EXPECT_EQ(ProductOnPoint(module, 50), nullptr);
    for (int id : {40, 41, 42, 43})
        EXPECT_NE(ProductOnPoint(module, id), nullptr) << id;
    EXPECT_EQ(SwitchSprite("LEG"), AccessorySelector::kAttachedSprite);
    EXPECT_EQ(SwitchSprite("PLINTH_70"), AccessorySelector::kDetachedSprite);
    EXPECT_NE(module->transform()->position().y, floorY);  // legs lift the module

    // A single undo has to bring the plinth back and turn the leg switch off, which shows that the
    // swap was recorded as one step.
    RuntimeUndo::Undo();
    Run(0.1f);
    EXPECT_NE(ProductOnPoint(module, 50), nullptr);
    EXPECT_EQ(SwitchSprite("LEG"), AccessorySelector::kDetachedSprite);
    EXPECT_EQ(SwitchSprite("PLINTH_70"), AccessorySelector::kAttachedSprite);
}

TEST_F(InspectorTest, AnAccessoryFromTheMenuIsInspectedUnderItsCarrier) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    ShowTab(1);
    // Doors that take a door stop are listed after a note about it.
    GameObject* doors = Category("CATEGORY_DOORS", inspector->gameObject());
    ASSERT_NE(doors, nullptr);
    Transform* doorItems = doors->GetComponent<ExpandableList>()->grid->transform();
    ASSERT_GT(doorItems->childCount(), 1);
    EXPECT_EQ(doorItems->GetChild(0)->gameObject()->name, "DoorstopWarning");
    EXPECT_EQ(Named("DoorstopWarning", Category("CATEGORY_SHELVES", inspector->gameObject())), nullptr);

    GameObject* shelves = Category("CATEGORY_SHELVES", inspector->gameObject());
    ASSERT_NE(shelves, nullptr);
    Click(shelves);
    Run(0.5f);
    SkarvoProduct* shelf = DragOut(Tile(shelves, "SHELF_70"), ScreenOfPoint(module, 2));
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(ProductOnPoint(module, 2), shelf);

    // Another product: the window closes, and opens on it once the close animation is over.
    ClickAt(ScreenOf(shelf));
    EXPECT_EQ(inspector->currentProduct(), shelf);
    EXPECT_EQ(inspector->activeProduct(), shelf);
    EXPECT_TRUE(inspector->open());
    UIProductInfo* info = inspector->productInfo.get();
    // The shelf's own name leads, in bold; its carrier follows.
    EXPECT_EQ(info->productHeader->label->text(), ProductMenu::DisplayName("SHELF_70"));
    EXPECT_EQ(info->productHeader->label->font(), info->thickFont.get());
    ASSERT_EQ(info->breadcrumbs().size(), 1u);
    EXPECT_EQ(info->breadcrumbs()[0]->label->text(), ProductMenu::DisplayName("FLOOR_MODULE_70"));
    EXPECT_NE(info->breadcrumbs()[0]->label->font(), info->thickFont.get());

    // The crumb inspects the carrier.
    Click(info->breadcrumbs()[0]->gameObject());
    Run(0.5f);
    EXPECT_EQ(inspector->activeProduct(), module);
    EXPECT_TRUE(inspector->open());
    EXPECT_TRUE(info->breadcrumbs().empty() || !info->breadcrumbs()[0]);
    EXPECT_EQ(info->productHeader->label->font(), info->thickFont.get());
}

// Covers the ways a selection ends: a click on empty floor, the Remove button and Ctrl+Delete.
// Both removals must close the inspector and add exactly one undo step.
TEST_F(InspectorTest, EmptyFloorClosesAndRemoveErasesAsOneUndoStep) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    // The app's selection (its highlight and room dump) follows the inspector.
    auto* selection = world.FindObjectOfType<ClickedProductEraser>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->selected(), module);
    ClickAt({450, 650});  // floor in front of the rug's edge
    EXPECT_FALSE(inspector->open());
    EXPECT_EQ(inspector->currentProduct(), nullptr);
    EXPECT_EQ(selection->selected(), nullptr);

    ClickAt(ScreenOf(module));
    ASSERT_TRUE(inspector->open());
    const size_t steps = RuntimeUndo::undoCount();
    Click(InspectorPart("Remove"));
    // Removal only deactivates the object, so the module pointer stays usable and an undo can
    // switch the same object on again.
    EXPECT_FALSE(module->gameObject()->activeInHierarchy());
    EXPECT_FALSE(inspector->open());
    EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
    RuntimeUndo::Undo();
    EXPECT_TRUE(module->gameObject()->activeInHierarchy());

    // Ctrl+Delete removes the inspected product the same way; Delete alone does nothing.
    ClickAt(ScreenOf(module));
    ASSERT_TRUE(inspector->open());
    // The undo above brought the module back but not the inspector, hence the new click on it; the
    // count is taken afresh for the shortcut.
    const size_t before = RuntimeUndo::undoCount();
    // Delete alone comes first, while the inspector is open, so its lack of effect is not due to a
    // missing selection.
    Keys({KeyCode::Delete});
    EXPECT_TRUE(module->gameObject()->activeInHierarchy());
    Keys({KeyCode::LeftControl, KeyCode::Delete});
    EXPECT_FALSE(module->gameObject()->activeInHierarchy());
    EXPECT_FALSE(inspector->open());
    EXPECT_EQ(RuntimeUndo::undoCount(), before + 1);
    RuntimeUndo::Undo();
    EXPECT_TRUE(module->gameObject()->activeInHierarchy());

    // While a text field has the focus, Ctrl+Delete is the field's.
    ClickAt(ScreenOf(module));
    ASSERT_TRUE(inspector->open());
    // Whichever field is found will do, since the point is that some field has the focus.
    auto* field = world.FindObjectOfType<UIInput>(true);
    ASSERT_NE(field, nullptr);
    field->Focus();
    Keys({KeyCode::LeftControl, KeyCode::Delete});
    EXPECT_TRUE(module->gameObject()->activeInHierarchy());
    EXPECT_TRUE(inspector->open());
    // The focused field is held in static state, so the focus is given back before the test ends.
    field->RemoveFocus();
}

// The window opens where it leaves the product it shows in sight: on the right
// as authored, on the left for a product at the right of the room.
TEST_F(InspectorTest, OpensOnTheSideAwayFromTheProduct) {
    ASSERT_TRUE(Build());
    GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
    Click(floors);
    Run(0.5f);
    struct Case {
        float x;
        bool onLeft;
    };
    for (Case c : {Case{1150, true}, Case{520, false}}) {
        SCOPED_TRACE(c.x);
        SkarvoProduct* module = DragOut(Tile(floors, "FLOOR_MODULE_70"), {c.x, 420});
        ASSERT_NE(module, nullptr);
        ClickAt(ScreenOf(module));
        ASSERT_EQ(inspector->currentProduct(), module);
        Run(0.3f);
        Rect shown;
        ASSERT_TRUE(ProductScreenRect::Of(module, *Camera::main(), shown));
        const Rect card = inspector->card->worldRect();
        EXPECT_EQ(inspector->onLeft(), c.onLeft);
        EXPECT_FALSE(card.Overlaps(shown)) << "the card covers the product";
        EXPECT_GT(card.width, 300);
        Keys({KeyCode::Escape});
        EXPECT_FALSE(inspector->open());
    }
}

// Escape takes away one layer per press: popup before inspector, inspector together with its
// selection, then nothing. The later parts open a window each and check that one press is enough
// to close it.
TEST_F(InspectorTest, EscapeClosesTheNewestWindowThenTheSelection) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    auto* selection = world.FindObjectOfType<ClickedProductEraser>();
    GenericPopup* popup = GenericPopup::instance();
    ASSERT_NE(popup, nullptr);
    // Counts how often a popup's action runs. Escape on the question must not run "Return", so it
    // stays 0; Escape on the one-button notice acts as that button and makes it 1.
    int answered = 0;

    // A question over the inspector is answered "no" first; the inspector stays.
    popup->ShowPopup("Return to the series?", "The room is emptied.", "Cancel", "Return", [&] { ++answered; });
    Run(0.3f);
    Keys({KeyCode::Escape});
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(inspector->open());
    EXPECT_EQ(selection->selected(), module);
    // Then the inspector, and with it the selection.
    Keys({KeyCode::Escape});
    EXPECT_FALSE(inspector->open());
    EXPECT_EQ(selection->selected(), nullptr);
    EXPECT_EQ(WindowBase::current(), nullptr);
    Keys({KeyCode::Escape});  // nothing left: nothing happens
    EXPECT_TRUE(module->gameObject()->activeInHierarchy());

    // A notice has its one button; the price list and the console close like the inspector.
    popup->ShowPopup("Blocked", "Another cabinet stands there.", "OK", [&] { ++answered; });
    Run(0.3f);
    Keys({KeyCode::Escape});
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(answered, 1);
    Click(Named("PriceListButton"));
    ASSERT_NE(WindowBase::current(), nullptr);
    EXPECT_EQ(WindowBase::current()->gameObject()->name, "PricelistWindow");
    Keys({KeyCode::Escape});
    EXPECT_EQ(WindowBase::current(), nullptr);
    // A field typed in loses the focus with its window.
    Click(Named("PriceListButton"));
    Click(Named("Email", Named("PricelistWindow")));
    GameObject* mail = Named("EmailWindow");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(WindowBase::current(), mail->GetComponent<WindowBase>());
    Click(Named("Input", mail));
    EXPECT_NE(UIInput::selection(), nullptr);
    Keys({KeyCode::Escape});
    // The mail window was opened from the price list, yet one press leaves no current window at
    // all: Escape does not fall back to the price list.
    EXPECT_EQ(WindowBase::current(), nullptr);
    // A focus left on a closed field would go on claiming keys such as Ctrl+Delete.
    EXPECT_EQ(UIInput::selection(), nullptr);
    auto* console = world.FindObjectOfType<Console>();
    ASSERT_NE(console, nullptr);
    console->SetOpen(true);
    Keys({KeyCode::Escape});
    EXPECT_FALSE(console->isOpen());
}

// Follows three category lists through opening one, switching to another and closing it. Positions
// are compared with those taken at the start, so a shift that is not taken back when a list closes
// shows up in the next comparison.
TEST_F(InspectorTest, OpeningACategoryMovesTheListsBelowAndClosesTheOpenOne) {
    ASSERT_TRUE(Build());
    std::vector<ExpandableList*> lists;
    for (auto& l : productMenu->lists())
        lists.push_back(l.get());
    ASSERT_EQ(lists.size(), 3u);
    std::vector<float> start;
    for (ExpandableList* l : lists)
        start.push_back(l->transform()->localPosition().y);

    // The lists below an open one move down by its rows of tiles and the extra space.
    Click(lists[1]->gameObject());
    Run(0.5f);
    const float shift = ExpandableList::OpenHeight(lists[1]);
    EXPECT_FLOAT_EQ(shift, 2 * lists[1]->grid->cellHeight + lists[1]->extraHeight);  // 4 tiles in rows of 2
    EXPECT_FLOAT_EQ(lists[0]->transform()->localPosition().y, start[0]);
    EXPECT_FLOAT_EQ(lists[1]->transform()->localPosition().y, start[1]);
    // Local y grows upwards, so a list that moves down loses the open height. The open list itself
    // and the one above it keep their places.
    EXPECT_FLOAT_EQ(lists[2]->transform()->localPosition().y, start[2] - shift);
    EXPECT_TRUE(lists[1]->grid->gameObject()->activeSelf());

    // Opening another closes it first.
    Click(lists[0]->gameObject());
    Run(0.5f);
    EXPECT_FALSE(lists[1]->open());
    EXPECT_FALSE(lists[1]->grid->gameObject()->activeSelf());
    EXPECT_TRUE(lists[0]->open());
    const float shift0 = ExpandableList::OpenHeight(lists[0]);
    // Only the newly opened list may push now. With open heights of 200 for the first list and 100
    // for the second, the third belongs 200 below its start and not 300.
    EXPECT_FLOAT_EQ(lists[1]->transform()->localPosition().y, start[1] - shift0);
    EXPECT_FLOAT_EQ(lists[2]->transform()->localPosition().y, start[2] - shift0);

    // A click on the header of an open list closes it, and every list must be back where it began.
    Click(lists[0]->gameObject());
    Run(0.5f);
    for (size_t i = 0; i < lists.size(); ++i)
        EXPECT_FLOAT_EQ(lists[i]->transform()->localPosition().y, start[i]);
}

}  // namespace

namespace {

// Adds nothing of its own; it lends the inspector tests' key helper and fixture to a separate
// suite, without running their tests again.
class ControlsHintTest : public InspectorTest {};

// The hint stays out of sight while anything is open over the room, shows
// once it is clear (the key that closed the cover does not count as use),
// and goes on the first use of the room.
TEST_F(ControlsHintTest, WaitsWhileSomethingIsOpenOverTheRoom) {
    ASSERT_TRUE(Build());
    auto* hint = world.FindObjectOfType<ControlsHint>();
    ASSERT_NE(hint, nullptr);
    GameObject* root = Named("Controls hint");
    ASSERT_NE(root, nullptr);
    UIPanel* panel = root->GetComponent<UIPanel>();
    EXPECT_EQ(panel->alpha, 1);
    // Pairs the action that opens a cover with the name printed on failure, so the popup and the
    // price list go through the same checks.
    struct Cover {
        const char* name;
        std::function<void()> open;
    };
    const Cover covers[] = {
        {"popup", [] { GenericPopup::instance()->ShowPopup("Blocked", "Another cabinet stands there.", "OK", [] {}); }},
        {"price list", [] { PricelistWindow::instance()->Open(); }},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        c.open();
        Run(0.3f);
        // A cover hides the hint through the panel's alpha alone. That is apart from dismissed(),
        // which must stay false so that the hint can return to alpha 1 once the cover is closed.
        EXPECT_EQ(panel->alpha, 0);
        Keys({KeyCode::Escape});
        EXPECT_EQ(WindowBase::current(), nullptr);
        EXPECT_FALSE(GenericPopup::instance()->visible());
        EXPECT_FALSE(hint->dismissed());
        EXPECT_EQ(panel->alpha, 1);
    }
    // The first click in the room is the use that dismisses the hint; half a second later its
    // object is inactive, not just transparent.
    ClickAt({480, 300});
    Run(0.5f);
    EXPECT_TRUE(hint->dismissed());
    EXPECT_FALSE(root->activeSelf());
}

// Entering the AR view brings the hint back in the AR view's words until the
// first use there; back in the room it speaks of the room again.
TEST_F(ControlsHintTest, SpeaksOfTheArViewThere) {
    ASSERT_TRUE(Build());
    auto* hint = world.FindObjectOfType<ControlsHint>();
    ASSERT_NE(hint, nullptr);
    GameObject* root = Named("Controls hint");
    UILabel* label = Named("Text", root)->GetComponent<UILabel>();
    ClickAt({480, 300});
    Run(0.5f);
    ASSERT_FALSE(root->activeSelf());

    ARButton::arOn = true;
    Run(0.1f);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_FALSE(hint->dismissed());
    EXPECT_EQ(label->text(), hint->arText);
    Keys({KeyCode::Space});
    Run(0.5f);
    EXPECT_FALSE(root->activeSelf());
    ARButton::arOn = false;
    Run(0.1f);
    EXPECT_EQ(label->text(), hint->text);
    EXPECT_FALSE(root->activeSelf());
}

// It covers none of the room's buttons nor the left menu, and speaks the
// language of the texts that arrive after it was made.
TEST_F(ControlsHintTest, SitsOverTheRoomClearOfItsButtonsInTheChosenLanguage) {
    ASSERT_TRUE(Build());
    GameObject* root = Named("Controls hint");
    ASSERT_NE(root, nullptr);
    UIWidget* plate = Named("Plate", root)->GetComponent<UIWidget>();
    GameObject* menu = Named("LeftMenu");
    ASSERT_NE(menu, nullptr);
    // Reads the rectangles anew on each call, because the plate changes with the window size and
    // the text. The ASSERT inside returns from the lambda only, so a missing button ends that
    // round and the test goes on.
    auto expectClear = [&] {
        const Rect hint = plate->worldRect();
        for (const char* name : {"Panel", "MeasureButton", "WallButton", "ReturnToSeries"}) {
            GameObject* other = Named(name, menu);
            ASSERT_NE(other, nullptr) << name;
            const Rect r = other->GetComponent<UIWidget>()->worldRect();
            EXPECT_FALSE(hint.Overlaps(r))
                << name << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height << "; hint at " << hint.x
                << "," << hint.y << " " << hint.width << "x" << hint.height;
        }
    };
    expectClear();
    // A smaller window wraps the line to the room's width.
    const int width = Screen::width(), height = Screen::height();
    const float dpi = Screen::dpi();
    Screen::Set(960, 540, 96);
    Run(0.1f);
    expectClear();
    Screen::Set(width, height, dpi);
    Run(0.1f);

    std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/texts/1.json");
    // Turns the stored catalogue texts into a server answer by setting the success and status
    // members. The handler below captures this object by reference and dumps it on request, so it
    // must live until the download is over.
    Json danish = Json::parse(in);
    danish["success"] = true;
    danish["status"] = "OK";
    service.On("/danishTexts", [&](const HttpRequest&) { return HttpResponse::Ok(danish.dump()); });
    auto* texts = world.assets().Create<DVarContainer>("danish texts");
    texts->runtimeDataURL = "http://127.0.0.1:9/danishTexts";
    DVar::SetContainer(texts);
    // 0 is pending, 1 loaded and 2 failed. Waiting for anything but 0 lets a failed download end
    // the wait at once, and the assertion then tells the two apart.
    int state = 0;
    texts->Download([&](const std::string&) { state = 2; }, [&] { state = 1; });
    TickUntil(world, [&] { return state != 0; });
    ASSERT_EQ(state, 1);
    UILabel* label = Named("Text", root)->GetComponent<UILabel>();
    EXPECT_EQ(label->text(), DVar::GetString("CONTROLS_HINT", ""));
    // rfind with position 0 matches only at the start, so this asks whether the text begins with
    // the Danish word. The comparison above would also pass if label and lookup were both empty.
    EXPECT_EQ(label->text().rfind("Træk", 0), 0u) << label->text();
    // The new text can give the plate another size, so the overlap is checked once more.
    Run(0.1f);
    expectClear();
    // The container was created in this world's assets while DVar keeps it statically, so the link
    // is cut before the test ends.
    DVar::SetContainer(nullptr);
}

}  // namespace
