#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "catalogue/SnapActivated.h"
#include "core/DraggableSnap.h"

namespace catalogue_test {
namespace {

// A floor module hanging half way up the wall, and its accessory groups:
// plinth (applied when the module comes from the menu), legs, lighting kit, door set.
class AccessoryGroupTest : public CatalogueFixture {
protected:
    void SetUp() override {
        AddRoom();
        module = OnWall("FLOOR_MODULE_70", {0, 0});
        world.Tick();
    }
    AccessoryGroup& Group(const std::string& mainKey) {
        for (AccessoryGroup& g : module->accessoryButtons)
            if (g.mainProduct && g.mainProduct->GetKey() == mainKey) return g;
        ADD_FAILURE() << "no group " << mainKey;
        return module->accessoryButtons.front();
    }
    float Bottom() { return module->surfaceCollider()->rect().yMin(); }
    float FloorLine() { return -wall->extents().y; }
    std::string KeyAt(int id) {
        SkarvoProduct* p = At(module, id);
        return p ? p->GetKey() : "";
    }

    SkarvoProduct* module = nullptr;
};

TEST_F(AccessoryGroupTest, DeclaredGroupsOfTheDemoModule) {
    std::vector<std::string> keys;
    for (AccessoryGroup& g : module->accessoryButtons) {
        keys.push_back(g.mainProduct->GetKey());
        EXPECT_EQ(g.target(), module);
        EXPECT_FALSE(g.IsApplied());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"PLINTH_70", "LEG", "LED_LIGHT_70", "DOOR_35"}));
    EXPECT_TRUE(Group("PLINTH_70").startOn);
    EXPECT_FALSE(Group("LEG").startOn);
    EXPECT_EQ(Group("LED_LIGHT_70").setters.size(), 2u);  // the light and its cable grommet
}

TEST_F(AccessoryGroupTest, LegsStandTheModuleOnTheFloorInOneUndoStep) {
    int refreshes = 0;
    CatalogueServices::refreshAccessorySwitches = [&refreshes] { ++refreshes; };
    Group("LEG").Attach();
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    EXPECT_TRUE(Group("LEG").IsApplied());
    for (int id : {40, 41, 42, 43}) {
        SkarvoProduct* leg = At(module, id);
        ASSERT_NE(leg, nullptr);
        EXPECT_EQ(leg->group(), &Group("LEG"));
        EXPECT_EQ(leg->sourcePrefab.get(), Template("LEG"));
    }
    EXPECT_NEAR(Bottom(), FloorLine() + 0.12f, 1e-4);
    EXPECT_EQ(Surf(module)->push, StandardConfigurator::DraggableSurfaceObject::Direction::Down);

    SkarvoProduct* leg = At(module, 40);
    RuntimeUndo::Undo();
    EXPECT_GT(refreshes, 0);  // the step refreshes the inspector's switches
    EXPECT_FALSE(Group("LEG").IsApplied());
    EXPECT_FALSE(leg->gameObject()->activeSelf());
    EXPECT_NEAR(module->surfaceCollider()->localPos().y, 0, 1e-5);  // the move is part of the step
    EXPECT_EQ(Surf(module)->push, StandardConfigurator::DraggableSurfaceObject::Direction::None);

    RuntimeUndo::Redo();
    EXPECT_TRUE(Group("LEG").IsApplied());
    EXPECT_EQ(At(module, 40), leg);  // the same objects come back
    EXPECT_NEAR(Bottom(), FloorLine() + 0.12f, 1e-4);
}

TEST_F(AccessoryGroupTest, GroupClearsWhatHoldsItsRoomAndUndoBringsItBack) {
    Group("LEG").Attach();
    SkarvoProduct* leg = At(module, 41);
    Group("PLINTH_70").Attach();  // the plinth point claims every leg corner
    EXPECT_EQ(RuntimeUndo::undoCount(), 2u);
    EXPECT_EQ(KeyAt(50), "PLINTH_70");
    for (int id : {40, 41, 42, 43}) EXPECT_EQ(At(module, id), nullptr);
    EXPECT_FALSE(leg->gameObject()->activeSelf());
    EXPECT_NEAR(Bottom(), FloorLine() + 0.10f, 1e-4);
    EXPECT_FALSE(Group("LEG").IsApplied());

    RuntimeUndo::Undo();
    EXPECT_EQ(At(module, 50), nullptr);
    EXPECT_EQ(At(module, 41), leg);
    EXPECT_TRUE(Group("LEG").IsApplied());
    EXPECT_NEAR(Bottom(), FloorLine() + 0.12f, 1e-4);

    // A door set clears the flap door, whose point shares room with the set's
    // points without being one of them.
    SkarvoProduct* flap = On(module, 10, "FLAP_DOOR_70");
    Group("DOOR_35").Attach();
    EXPECT_EQ(KeyAt(11), "DOOR_35");
    EXPECT_EQ(KeyAt(12), "DOOR_35");
    EXPECT_FALSE(flap->gameObject()->activeSelf());
    RuntimeUndo::Undo();
    EXPECT_EQ(At(module, 10), flap);
    EXPECT_TRUE(flap->gameObject()->activeSelf());
}

TEST_F(AccessoryGroupTest, AppliedMeansEveryPointHoldsTheGroupsTemplate) {
    AccessoryGroup& light = Group("LED_LIGHT_70");
    On(module, 30, "LED_LIGHT_70");
    EXPECT_FALSE(light.IsApplied());  // the grommet is missing
    SkarvoProduct* grommet = On(module, 61, "CABLE_GROMMET");
    EXPECT_TRUE(light.IsApplied());   // placed by hand counts too
    Snap(grommet)->SetPoint(nullptr);
    EXPECT_FALSE(light.IsApplied());

    AccessoryGroup& doors = Group("DOOR_35");
    doors.Attach();
    EXPECT_TRUE(doors.IsApplied());
    SkarvoProduct* right = At(module, 12);
    Snap(right)->SetPoint(nullptr);
    On(module, 12, "DOOR_35_TALL");  // another template on a setter's point
    EXPECT_FALSE(doors.IsApplied());
    EXPECT_TRUE(doors.IsPartOfGroup(Snap(Template("DOOR_35"))));
    EXPECT_FALSE(doors.IsPartOfGroup(Snap(Template("DOOR_35_TALL"))));
}

TEST_F(AccessoryGroupTest, RemovingOnePartRemovesTheWholeGroup) {
    Group("LED_LIGHT_70").Attach();
    SkarvoProduct* lightProduct = At(module, 30);
    SkarvoProduct* grommet = At(module, 61);
    ASSERT_NE(grommet, nullptr);
    grommet->Erase();  // created by the group: the group goes as one step
    EXPECT_EQ(RuntimeUndo::undoCount(), 2u);
    EXPECT_FALSE(lightProduct->gameObject()->activeSelf());
    EXPECT_FALSE(grommet->gameObject()->activeSelf());
    RuntimeUndo::Undo();
    EXPECT_TRUE(Group("LED_LIGHT_70").IsApplied());

    // Detach removes whatever occupies the points, the group's or not.
    Snap(grommet)->SetPoint(nullptr);
    grommet->gameObject()->SetActive(false);
    SkarvoProduct* byHand = On(module, 61, "CABLE_GROMMET");
    Group("LED_LIGHT_70").Detach();
    EXPECT_FALSE(byHand->gameObject()->activeSelf());
    EXPECT_EQ(At(module, 30), nullptr);
}

TEST_F(AccessoryGroupTest, LockedPartsTakeTheTargetsMaterial) {
    module->ChangeMaterial(Mat("16"), true);
    Group("PLINTH_70").Attach();
    SkarvoProduct* plinth = At(module, 50);
    ASSERT_NE(plinth, nullptr);
    EXPECT_EQ(Code(plinth), "16");
    world.Tick();  // its start keeps the material it was given
    EXPECT_EQ(Code(plinth), "16");

    Group("LEG").Attach();  // legs are not locked to the module's material
    world.Tick();
    EXPECT_EQ(Code(At(module, 40)), "81");
}

TEST_F(AccessoryGroupTest, SetterWithoutAFurnitureTemplateIsSkipped) {
    GameObject* plain = world.CreateGameObject("Plain part");
    plain->AddComponent<Product>();
    auto* drag = plain->AddComponent<StandardConfigurator::DraggableSnap>();
    AccessoryGroup& legs = Group("LEG");
    legs.setters[1].draggable = drag;
    legs.Attach();
    EXPECT_TRUE(Warned("Error"));
    EXPECT_EQ(KeyAt(40), "LEG");
    EXPECT_EQ(At(module, 41), nullptr);
    EXPECT_EQ(KeyAt(43), "LEG");
}

TEST_F(AccessoryGroupTest, LevellingFeetShowOnlyWithoutLegsOrPlinth) {
    SnapActivated* feet = module->gameObject()->GetComponentInChildren<SnapActivated>(true);
    ASSERT_NE(feet, nullptr);
    EXPECT_TRUE(feet->gameObject()->activeSelf());
    Group("LEG").Attach();
    EXPECT_FALSE(feet->gameObject()->activeSelf());
    SkarvoProduct* leg = At(module, 42);
    Snap(leg)->SetPoint(nullptr);
    EXPECT_FALSE(feet->gameObject()->activeSelf());  // three legs still there
    RuntimeUndo::Undo();
    EXPECT_TRUE(feet->gameObject()->activeSelf());
}

TEST_F(AccessoryGroupTest, StartGroupsApplyToAModuleFromTheMenu) {
    SkarvoProduct* fresh = Spawn("FLOOR_MODULE_35");
    Surf(fresh)->spawning = true;
    fresh->surfaceCollider()->SetSurface(wall);
    fresh->surfaceCollider()->SetPosition({1, -1.3f});
    SkarvoProduct* loaded = OnWall("FLOOR_MODULE_35", {-1, -1.3f});  // from a stored scene, say
    world.Tick();
    EXPECT_EQ(At(fresh, 50) ? At(fresh, 50)->GetKey() : "", "PLINTH_35");
    EXPECT_EQ(At(loaded, 50), nullptr);
    // The plinth is part of the spawn's own step, recorded when the drop stands.
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    EXPECT_NEAR(fresh->surfaceCollider()->rect().yMin(), FloorLine() + 0.10f, 1e-4);
}

}  // namespace
}  // namespace catalogue_test
