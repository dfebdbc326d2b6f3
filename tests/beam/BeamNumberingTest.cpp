// Beams in the building member walk: their identification records for the numbering, and the
// beams that use a beam section, a lifting ring or a built-in item by name.
#include <gtest/gtest.h>

#include "BeamFixture.h"
#include "building/BuildingMembers.h"
#include "model/ObjectManager.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using namespace zel::test::beam;

// Puts two precast beams and one plain beam on a floor and reaches them through BuildingMembers,
// which lists their records and finds, refreshes or renames what they use by name. The steps build
// on each other: the names checked as in use are the ones renamed at the end, so the renames must
// stay last.
TEST(BeamNumberingTest, PrecastBeamsDescribeThemselvesAndNameTheirRecords)
{
    defineBeamType("B-num");
    ObjectManager manager;
    manager.reset();
    auto floor = manager.currentBuilding().addFloor(1);
    if (!floor->search)
        floor->search = std::make_shared<BPCSearch>();
    // Each beam is 6 long and 0.3 wide; the z values 0, 2 and 4 keep them apart.
    auto make = [&](float z) {
        auto r = floor->search->createResult(3);
        for (VORN::Vector3 p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                VORN::Vector3(0, 0, z + 0.3f)})
            r->recognisedOutline.push_back(p);
        r->beamSettingName = "B-num";
        r->prefab = r->prefabEnabled = true;
        auto beam = floor->makeBeamFromResult(r);
        beam->regenerate();
        return beam;
    };
    auto a = make(0), b = make(2), plain = make(4);
    plain->setDetailFlag(0);
    a->builtIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(1, 0.2f), uint8_t(1), "item-1"));
    a->setting->mRingTypeName = "ring-x";

    BuildingMembers members(manager);
    const auto listed = members.members(floor->floorId, Beam2::kTypeFlag, false);
    ASSERT_EQ(listed.size(), 2u);  // the plain beam has no record
    EXPECT_EQ(listed[0].data->typeFlag, 0x200u);

    EXPECT_TRUE(members.isNameInUse(kPropertyBeamSection, "B-num"));
    EXPECT_TRUE(members.isNameInUse(kPropertyRingRebar, "ring-x"));
    EXPECT_TRUE(members.isNameInUse(kPropertyBeamBuildIn, "item-1"));
    EXPECT_FALSE(members.isNameInUse(kPropertyBeamBuildIn, "item-2"));

    // Cleared first, so that a set flag afterwards can only come from refreshUsers.
    a->dirtyRings = 0;
    members.refreshUsers(kPropertyRingRebar, "ring-x");
    EXPECT_TRUE(a->dirtyRings);

    members.renameReferences(kPropertyBeamBuildIn, "item-1", "item-2");
    EXPECT_EQ(a->builtIns[0]->name, "item-2");
    members.renameReferences(kPropertyBeamSection, "B-num", "B-renamed");
    // The section name is held by the search result, and beam b is checked because a rename has to
    // reach every beam sharing the name, not just the first.
    EXPECT_EQ(b->getSearchResult()->beamSettingName, "B-renamed");
    manager.clear();
}
