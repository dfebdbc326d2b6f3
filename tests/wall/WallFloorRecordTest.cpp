// A floor record holding laid-out walls (the fuzz seed of the floor record) reads its walls with
// their parts, segments and items, and writes them back unchanged.
#include <gtest/gtest.h>

#include <fstream>

#include "TestPaths.h"
#include "app/ObjectMakers.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// Makes the ids an object was loaded with its current ones, going down through the children. A
// wall's main setting, built-ins and tubes are handled by name here, and the same step is then
// repeated for each child.
void takeFloorFileIds(BaseObject& object)
{
    object.runtimeId = object.fileId;
    if (auto* wall = dynamic_cast<Wall_prefab3D*>(&object)) {
        wall->mainSetting->runtimeId = wall->mainSetting->fileId;
        for (const auto* list : {&wall->buildIns, &wall->tubes})
            for (const auto& item : *list)
                item->runtimeId = item->fileId;
    }
    for (const auto& c : object.getChildren())
        takeFloorFileIds(*c);
}

// Adds what the recursion over children is not relied on to reach: the numbering areas and the
// reference drawings.
void takeFloorFileIds(FloorLayer& floor)
{
    // The cast picks the overload for BaseObject. Without it the call would resolve to this same
    // function and never end.
    takeFloorFileIds(static_cast<BaseObject&>(floor));
    for (const auto& list : floor.numberingAreas)
        for (const auto& a : list)
            takeFloorFileIds(*a);
    floor.mainReferenceDrawing->runtimeId = floor.mainReferenceDrawing->fileId;
    for (const auto& d : floor.furtherReferenceDrawings)
        d->runtimeId = d->fileId;
}

}  // namespace

TEST(WallFloorRecordTest, FloorWithRealWallsReadsAndWritesThemBack)
{
    registerObjectMakers();
    std::ifstream in(std::string(KVTA_SOURCE_DIR) + "/fuzz/seeds/floor_record/real_walls_516", std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A seed file that cannot be opened leaves the string empty, so the test stops here instead of
    // letting substr(2) throw.
    ASSERT_GT(seed.size(), 2u);
    auto floor = makeObject<FloorLayer>();
    floor->prepareForLoad(nullptr, 0, 1);
    // The record starts after the first two bytes of the seed, which are skipped.
    Loader l(seed.substr(2));
    ASSERT_EQ(floor->loadContentsTask(nullptr, l, 516), 0);
    const auto walls = floor->childrenOfType<Wall_prefab3D>();
    ASSERT_EQ(walls.size(), 2u);
    for (const Wall_prefab3D* wall : walls) {
        EXPECT_TRUE(wall->mergedPart && wall->beamPart && wall->outerLeafPart && wall->insulationPart);
        EXPECT_GE(wall->segments.size(), 5u);
        EXPECT_EQ(wall->buildIns.size(), 4u);
        EXPECT_EQ(wall->tubes.size(), 1u);
        EXPECT_EQ(wall->openingOutlines.size(), 1u);
    }
    // What was read saves, reads back and saves the same bytes once the ids are the ones read.
    ArchiveWriter first;
    floor->saveContents(first);
    auto copy = makeObject<FloorLayer>();
    copy->prepareForLoad(nullptr, 0, 1);
    Loader back(first.bytes());
    ASSERT_EQ(copy->loadContentsTask(nullptr, back, 516), 0);
    EXPECT_EQ(copy->childrenOfType<Wall_prefab3D>().size(), 2u);
    // The copy must take its ids before it is saved. Both compared outputs, second and last, come
    // from floors that went through this step; first did not, so it is only read back.
    takeFloorFileIds(*copy);
    ArchiveWriter second;
    copy->saveContents(second);
    auto third = makeObject<FloorLayer>();
    third->prepareForLoad(nullptr, 0, 1);
    Loader again(second.bytes());
    ASSERT_EQ(third->loadContentsTask(nullptr, again, 516), 0);
    takeFloorFileIds(*third);
    ArchiveWriter last;
    third->saveContents(last);
    // Finds the first differing byte for the failure message. If one output is a prefix of the
    // other, at ends as the shorter length.
    size_t at = 0;
    while (at < last.size() && at < second.size() && last.bytes()[at] == second.bytes()[at])
        ++at;
    // The message shows up to 80 bytes from 60 before the difference: at 100 gives bytes 40 to
    // 119. Below 60 it starts at 0, so the unsigned subtraction cannot wrap.
    EXPECT_TRUE(last.bytes() == second.bytes()) << "first difference at " << at << ": "
                                                 << second.bytes().substr(at > 60 ? at - 60 : 0, 80);
}
