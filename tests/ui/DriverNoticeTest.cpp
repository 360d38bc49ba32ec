/*
 * Adds lights to a starting room and checks at which moments the driver notice pops up. One test
 * walks the stages in order in a single world: loading screen, pointer held, pointer up, notice
 * dismissed, another light. Each stage after the first relies on the state the one before left
 * behind, the static DriverWarning::warned included.
 */
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/DriverWarning.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UILabel.h"
#include "ui/GenericPopup.h"
#include "ui/LoadingScreen.h"
#include "ui/StartupState.h"

namespace {

class DriverNoticeTest : public MenusFixture {
protected:
    // Clones the catalogue's light into the world and links the copy to its prefab; null when the
    // catalogue has no such product, which the test asserts on.
    SkarvoProduct* AddLight() {
        SkarvoProduct* light = CatalogueServices::FindProduct("LED_LIGHT_70");
        if (!light) return nullptr;
        auto* copy = world.Instantiate(light->gameObject())->GetComponent<SkarvoProduct>();
        copy->sourcePrefab = light;
        return copy;
    }
    bool Shown() const { return GenericPopup::instance() && GenericPopup::instance()->visible(); }
};

// The notice waits while a start-up screen covers the room, shows once the
// room is on screen and the pointer is up, and never again in the run.
TEST_F(DriverNoticeTest, ShowsOnceWhenTheRoomIsShown) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    ASSERT_TRUE(StartRoom(false));
    Frames(2);
    ASSERT_EQ(StartupState::Current(), StartupState::Step::Loading);
    ASSERT_NE(AddLight(), nullptr);
    Frames(5);
    EXPECT_FALSE(Shown());
    // The flag must still be unset here: a notice spent behind the loading screen would never be
    // seen.
    EXPECT_FALSE(DriverWarning::warned);

    ASSERT_TRUE(TickUntil(
        world, [] { return StartupState::Current() == StartupState::Step::Room; }, 400));
    ASSERT_TRUE(FindMenus());
    Input::SetMouseButton(0, true);
    ASSERT_NE(AddLight(), nullptr);
    Frames(5);
    EXPECT_FALSE(Shown());  // not while the pointer is held
    Input::SetMouseButton(0, false);
    Frames(5);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(GenericPopup::instance()->text->text(), DriverWarning::kDriverInfoFallback);
    Run(0.5f);
    Click("Popup/Card/Ok");
    Run(0.5f);
    EXPECT_FALSE(Shown());

    ASSERT_NE(AddLight(), nullptr);
    Run(0.5f);
    EXPECT_FALSE(Shown());
}

}  // namespace
