// A snapshot file given at start opens in the room once the start-up flow
// has chosen the first series (which empties the room), not before.
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "app/SceneSnapshotKeeper.h"
#include "core/Product.h"
#include "data/server/DealerData.h"
#include "platform/scene/GameObject.h"
#include "platform/system/StoredSettings.h"
#include "ui/LoadingScreen.h"
#include "ui/StartupState.h"

namespace {

using StandardConfigurator::Product;

class SceneSnapshotKeeperTest : public MenusFixture {};

TEST_F(SceneSnapshotKeeperTest, SnapshotFileOpensOnceTheFlowShowsTheRoom) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    ASSERT_TRUE(StartRoom(false));
    auto* keeper = world.CreateGameObject("Scene Snapshots")->AddComponent<SceneSnapshotKeeper>();
    keeper->sceneFile = SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json";
    ASSERT_TRUE(TickUntil(
        world,
        [] {
            return StartupState::Current() == StartupState::Step::Room;
        },
        400));
    Run(1.0f);

    size_t placed = 0;
    for (Product* p : Product::all)
        placed += p->gameObject()->activeInHierarchy();
    EXPECT_GE(placed, 12u);  // the living room's records, and nothing emptied them
    EXPECT_EQ(keeper->lastFailure(), "");
    ASSERT_NE(DealerData::Series::current(), nullptr);
    EXPECT_EQ(DealerData::Series::current()->serieID, 1);
}

}  // namespace
