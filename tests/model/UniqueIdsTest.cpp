// Ids made unique before a save or an upload: members copied by value carry their source's id,
// and every holder after the first of an id gets a fresh one.
#include <gtest/gtest.h>

#include <set>

#include "PostLoadTestFakes.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;

TEST(UniqueIds, LaterHoldersOfASharedIdGetFreshOnesAndTheFirstKeepsIt)
{
    ObjectManager manager;
    manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
    FloorLayer& first = *manager.currentBuilding().addFloor(1);
    FloorLayer& second = *manager.currentBuilding().addFloor(1);
    auto a = makeObject<Column2>(), b = makeObject<Column2>(), c = makeObject<Column2>();
    a->uniqueId = b->uniqueId = 0x700;
    first.addChild(a);
    first.addChild(b);
    second.addChild(c);  // no id yet
    auto region = makeObject<Plate>();
    first.addChild(region);
    auto p1 = makeObject<subPlate>(), p2 = makeObject<subPlate>();
    p1->uniqueId = p2->uniqueId = 0x900;
    region->addChild(p1);
    region->addChild(p2);
    const int64_t regionId = region->getUniqueId();

    manager.assignUniqueIds();
    EXPECT_EQ(a->uniqueId, 0x700);
    EXPECT_EQ(p1->uniqueId, 0x900);
    EXPECT_EQ(region->uniqueId, regionId);
    std::set<int64_t> ids;
    for (BaseObject* o : std::initializer_list<BaseObject*>{&first, &second, a.get(), b.get(), c.get(), region.get(),
                                                            p1.get(), p2.get()}) {
        EXPECT_NE(o->uniqueId, 0);
        ids.insert(o->uniqueId);
    }
    EXPECT_EQ(ids.size(), 8u);

    // Nothing shared any more: a second pass changes nothing.
    const int64_t bId = b->uniqueId, p2Id = p2->uniqueId;
    manager.assignUniqueIds();
    EXPECT_EQ(b->uniqueId, bId);
    EXPECT_EQ(p2->uniqueId, p2Id);
}

// An object made in this run may happen to hold an id that an object read from the project was
// saved with (ids of the same second of two runs): the object read keeps it, wherever it stands,
// since links of the file (a detail sheet to its reverse model) name it by that id.
TEST(UniqueIds, AnObjectReadFromTheProjectKeepsItsIdBeforeOneMadeInThisRun)
{
    ObjectManager manager;
    manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
    FloorLayer& floor = *manager.currentBuilding().addFloor(1);
    auto made = makeObject<Column2>(), read = makeObject<Column2>(), readCopy = makeObject<Column2>();
    made->uniqueId = read->uniqueId = readCopy->uniqueId = 0x6b38b6d10001c700;
    read->fileId = 41;
    readCopy->fileId = 57;
    floor.addChild(made);
    floor.addChild(read);
    floor.addChild(readCopy);

    manager.assignUniqueIds();
    EXPECT_EQ(read->uniqueId, 0x6b38b6d10001c700);
    // Of two objects read with one id, the first in model order keeps it.
    EXPECT_NE(readCopy->uniqueId, 0x6b38b6d10001c700);
    EXPECT_NE(made->uniqueId, 0x6b38b6d10001c700);
    EXPECT_NE(made->uniqueId, readCopy->uniqueId);
    EXPECT_NE(made->uniqueId, 0);
}
