#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "dialogs/GUI_Merge.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"

using namespace zel;
using edittest::EditTest;
using edittest::localPosition;
using edittest::make;
using VORN::Vector3;

namespace {

std::shared_ptr<FloorLayer> floorAt(int32_t id, float height)
{
    auto floor = std::static_pointer_cast<FloorLayer>(makeObjectByType(FloorLayer::kTypeFlag));
    floor->setFloorId(id);
    floor->setPositionPlain(Vector3(0, height, 0));
    return floor;
}

TEST_F(EditTest, MergeWithoutASecondProjectChangesNothing)
{
    objects.currentBuilding().floors.push_back(floorAt(0, 0));
    type("merge");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(objects.buildings.size(), 1u);
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(EditTest, MergeFoldsMatchingFloorsAtTheirWorldPlacesAndReportsTheRest)
{
    auto here0 = floorAt(0, 0), here1 = floorAt(1, 3), orphan = floorAt(9, 40);
    // A floor without counterpart before the last one: the walk goes on past it.
    objects.currentBuilding().floors = {here0, orphan, here1};
    auto there0 = floorAt(0, 0), there1 = floorAt(1, 2), there2 = floorAt(2, 6);
    objects.building(1).floors = {there0, there1, there2};
    objects.mergedBuilding = objects.sharedBuilding(&objects.building(1));
    auto beam = make(0x200, there1);
    beam->setPositionPlain(Vector3(4, 0.5f, 1));
    auto column = make(0x2000, there0);
    auto stray = make(0x200, there2);
    auto other = make(0x40, there1);  // not a member kind: stays behind
    type("merge");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(objects.buildings.size(), 1u);
    EXPECT_EQ(beam->getOwner().lock(), here1);
    EXPECT_EQ(column->getOwner().lock(), here0);
    const Vector3 p = localPosition(*beam);
    EXPECT_NEAR(p.x, 4.0f, 1e-5);
    EXPECT_NEAR(p.y, -0.5f, 1e-5);  // world height 2.5 on a floor at 3
    EXPECT_TRUE(printed("合并项目中以下楼层没有对应的当前楼层，未合并： 2"));
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_TRUE(beam->isRemoved());
    EXPECT_TRUE(column->isRemoved());
    EXPECT_EQ(beam->getOwner().lock(), here1);
    undo.redo();
    EXPECT_FALSE(beam->isRemoved());
    (void)stray;
    (void)other;
}

// The merge dialog shown and closed again without opening a project: an erase run beside it
// keeps its undo step on the main list.
TEST_F(EditTest, AnEraseBesideTheMergeDialogClosedWithoutAProjectStaysUndoable)
{
    auto floor = make(0x10);
    auto plate = make(0x80000, floor);
    GUI_Merge dialog;
    dialog.setVisible(true);
    ASSERT_TRUE(undo.secondListActive());
    select({plate});
    type("erase");
    EXPECT_TRUE(plate->isRemoved());
    dialog.setVisible(false);
    EXPECT_FALSE(undo.secondListActive());
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_FALSE(plate->isRemoved());
    undo.redo();
    EXPECT_TRUE(plate->isRemoved());
}

// Reverse modelling not yet committed keeps its models in building record 1: typing "merge"
// without a merged project leaves them there, and with one folds that project only.
TEST_F(EditTest, MergeNeverFoldsTheReverseModelBuilding)
{
    auto here0 = floorAt(0, 0);
    objects.currentBuilding().floors = {here0};
    auto reverse0 = floorAt(0, 0);
    objects.building(1).floors = {reverse0};
    auto model = make(0x200, reverse0);
    type("merge");
    EXPECT_EQ(objects.buildings.size(), 2u);
    EXPECT_EQ(model->getOwner().lock(), reverse0);
    EXPECT_EQ(undoCount(), 0u);

    auto there0 = floorAt(0, 0);
    objects.building(2).floors = {there0};
    objects.mergedBuilding = objects.sharedBuilding(&objects.building(2));
    auto beam = make(0x200, there0);
    type("merge");
    EXPECT_EQ(beam->getOwner().lock(), here0);
    EXPECT_EQ(model->getOwner().lock(), reverse0);
    ASSERT_EQ(objects.buildings.size(), 2u);
    EXPECT_EQ(objects.buildings[1]->floors.front(), reverse0);
}

// A project loaded in the merge dialog and "merge" typed again: the fold takes the record off the
// object manager's list while the dialog still shares it, so the dialog's record stays readable;
// the dialog's next step sees it is no longer listed and lets it go.
TEST_F(EditTest, FoldWhileTheMergeDialogHoldsTheProjectLeavesTheDialogARecordToDrop)
{
    auto here0 = floorAt(0, 0);
    objects.currentBuilding().floors = {here0};
    auto there0 = floorAt(0, 0), there1 = floorAt(1, 3);
    objects.building(1).floors = {there0, there1};
    objects.mergedBuilding = objects.sharedBuilding(&objects.building(1));
    auto beam = make(0x200, there0);
    GUI_Merge dialog;
    dialog.sourceBuilding = objects.sharedBuilding(&objects.building(1));
    dialog.targetBuilding = objects.sharedBuilding(&objects.currentBuilding());
    dialog.refresh();
    ASSERT_TRUE(dialog.mergeEnabled());
    const std::weak_ptr<BuildingRecord> watched = dialog.sourceBuilding;
    type("merge");
    EXPECT_EQ(beam->getOwner().lock(), here0);
    EXPECT_EQ(objects.buildings.size(), 1u);
    ASSERT_FALSE(watched.expired());
    EXPECT_TRUE(dialog.sourceBuilding->floors.empty());
    EXPECT_TRUE(there1->isRemoved());
    EXPECT_TRUE(printed("合并项目中以下楼层没有对应的当前楼层，未合并： 1"));
    dialog.update(0.016);
    EXPECT_EQ(dialog.sourceBuilding, nullptr);
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(dialog.openEnabled());
    EXPECT_FALSE(dialog.mergeEnabled());
    dialog.executeMerge();  // nothing left to merge: no effect
    EXPECT_EQ(beam->getOwner().lock(), here0);
    ASSERT_EQ(undoCount(), 1u);
}

}  // namespace
