// Walls in the building's member walk: identity records for the numbering, and the ring,
// sleeve, built-in and cable-box names they use, renamed with the records.
#include <gtest/gtest.h>

#include "building/BuildingMembers.h"
#include "building/NumberingState.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// A manager with a single floor, whose id is set to 0 because the tests ask for the members of
// floor 0.
struct Building {
    ObjectManager manager;
    Building()
    {
        manager.currentBuilding().addFloor(1);
        static_cast<FloorLayer&>(*manager.currentBuilding().floors[0]).floorId = 0;
    }
    std::shared_ptr<Wall_prefab3D> wall(float length)
    {
        auto w = makeObject<Wall_prefab3D>();
        w->size = {length, 2.9f, 0.2f};
        w->layoutSegments(true);
        // Hanging the wall on the floor is what lets the building's member walk reach it.
        manager.currentBuilding().floors[0]->addChild(w);
        return w;
    }
};

}  // namespace

TEST(WallBuildingMembersTest, WallsAreNumberedByTheirIdentityRecords)
{
    Building b;
    auto a = b.wall(4.0f), same = b.wall(4.0f), other = b.wall(5.0f);
    const auto members = b.manager.buildingMembers().members(0, Wall_prefab3D::kTypeFlag, false);
    ASSERT_EQ(members.size(), 3u);
    ComponentNumbering store;
    store.collectAllFloors(Wall_prefab3D::kTypeFlag, false);
    numberComponentsOfType(store, Wall_prefab3D::kTypeFlag, 0, kNumberAllLists, ~uint64_t(0));
    // -1 stands for a wall without a group, so this rules out that the next two match merely
    // because neither was numbered.
    EXPECT_NE(identityGroup(*a), -1);
    // Separate walls of equal content share a group; the one that is 5 long gets another.
    EXPECT_EQ(identityGroup(*a), identityGroup(*same));
    EXPECT_NE(identityGroup(*a), identityGroup(*other));
}

TEST(WallBuildingMembersTest, NamesUsedByWallsAreFoundAndRenamed)
{
    Building b;
    auto w = b.wall(4.0f);
    w->mainSetting->ringTypeName = "RING";
    w->buildIns = {std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(1, 1), 1, "BOX")};
    auto* flat = dynamic_cast<subwall_flat*>(w->subWallsOfKind(16).front());
    flat->hoopSetting->setSleeveName("GT16");
    BuildingMembers& users = b.manager.buildingMembers();
    EXPECT_TRUE(users.isNameInUse(kPropertyRingRebar, "RING"));
    // A cable box's name counts as used in two libraries, its own and that of the wall built-ins.
    EXPECT_TRUE(users.isNameInUse(kPropertyCableBox, "BOX"));
    EXPECT_TRUE(users.isNameInUse(kPropertyWallBuildIn, "BOX"));
    EXPECT_TRUE(users.isNameInUse(kPropertyGroutSleeve, "GT16"));
    EXPECT_FALSE(users.isNameInUse(kPropertyRingRebar, "OTHER"));

    // Creating the wall may already have raised flags, so they are cleared; the flag checked next
    // can then only come from refreshUsers.
    for (auto& flag : w->regenFlags)
        flag = 0;
    users.refreshUsers(kPropertyRingRebar, "RING");
    EXPECT_EQ(w->regenFlags[1], 1);

    // Each rename names its library, and the new name must arrive where that kind is kept: in the
    // main setting, on the built-in item and in the hoop setting of the flat sub-wall.
    users.renameReferences(kPropertyRingRebar, "RING", "RING2");
    users.renameReferences(kPropertyCableBox, "BOX", "BOX2");
    users.renameReferences(kPropertyGroutSleeve, "GT16", "GT18");
    EXPECT_EQ(w->mainSetting->ringTypeName, "RING2");
    EXPECT_EQ(w->buildIns[0]->name, "BOX2");
    EXPECT_EQ(flat->hoopSetting->customApPropertyName, "GT18");
}
