/*
 * Runs two conversion commands on members of a test floor: cwc, which turns cast walls into
 * columns and columns into walls, and cwt, which moves slab regions with long trusses to another
 * truss series. Message boxes are answered from a script, so a test can confirm or cancel each
 * warning and then read what was asked. The commands differ in how they treat the history: a
 * confirmed cwc empties the undo records, while a cwt change is one step that can be undone.
 */
#include <memory>
#include <string>
#include <vector>

#include "../draw/DrawFixture.h"
#include "model/UndoRecords.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using drawtest::DrawTest;
using V = VORN::Vector3;

namespace {

class ConversionTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // The backend is given the address of a fixture member, so TearDown has to withdraw it
        // before the fixture is destroyed.
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        DrawTest::TearDown();
    }
    void type(const std::string& text) { manager->executeText(text); }
    // Removed members can still be among the floor's children, so they are skipped here. Flag
    // 0x4000 selects walls and 0x2000 columns.
    std::vector<std::shared_ptr<BaseObject>> live(uint32_t flag) const
    {
        std::vector<std::shared_ptr<BaseObject>> out;
        for (const auto& child : floor->getChildren())
            if (child->getTypeFlag() == flag && !child->isRemoved())
                out.push_back(child);
        return out;
    }
    // Pushes a record that does nothing, so that a test can tell a cleared history from one that
    // was empty all along.
    void keepAnUndoStep() { undo.push(FillValueUndo2::create([] {}, false)); }

    os::ScriptedMessageBoxes boxes;
};

TEST_F(ConversionTest, CastWallsBecomeColumnsAndColumnsWallsAfterTwoWarnings)
{
    addMember(2, 0, 0, 3, 0.2f);
    addMember(1, 5, 5, 5.5f, 5.5f);
    // These shared pointers keep the old members alive, so their removed state can be read after
    // the conversion.
    const auto wall = live(0x4000), column = live(0x2000);
    ASSERT_EQ(wall.size(), 1u);
    ASSERT_EQ(column.size(), 1u);
    keepAnUndoStep();
    // One answer for the question about a mixed selection and one for the general warning that
    // follows it.
    boxes.answers = {os::MessageBoxAnswer::Ok, os::MessageBoxAnswer::Ok};
    host.mainSelection.objects = {wall[0], column[0]};
    type("cwc");
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0].text, "既选择了墙又选择了柱，是否分别将他们转换成另一个类型？");
    EXPECT_EQ(boxes.asked[1].caption, "警告");
    EXPECT_TRUE(wall[0]->isRemoved());
    EXPECT_TRUE(column[0]->isRemoved());
    // The counts are the same as before, but the members are new: the wall left a column behind
    // and the column a wall.
    EXPECT_EQ(live(0x4000).size(), 1u);
    EXPECT_EQ(live(0x2000).size(), 1u);
    EXPECT_TRUE(printed(" 已转换  2  个物体   "));
    EXPECT_EQ(undo.activeRecords().size(), 0u);
}

TEST_F(ConversionTest, ACancelledWarningConvertsNothingAndKeepsTheHistory)
{
    addMember(2, 0, 0, 3, 0.2f);
    const auto wall = live(0x4000);
    keepAnUndoStep();
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    host.mainSelection.objects = {wall[0]};
    type("cwc");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_FALSE(wall[0]->isRemoved());
    EXPECT_EQ(undo.activeRecords().size(), 1u);
    // The selection is emptied even though nothing was converted.
    EXPECT_TRUE(host.mainSelection.objects.empty());
}

TEST_F(ConversionTest, OnlyPrecastMembersAskNothingAndKeepTheHistory)
{
    addMember(2, 0, 0, 3, 0.2f);
    const auto wall = live(0x4000);
    // Marks the wall as precast, which leaves cwc nothing to convert and so nothing to warn about.
    wall[0]->layerColours = 1;
    keepAnUndoStep();
    host.mainSelection.objects = {wall[0]};
    type("cwc");
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_FALSE(wall[0]->isRemoved());
    EXPECT_EQ(undo.activeRecords().size(), 1u);
}

TEST_F(ConversionTest, AColumnThatCannotBecomeAWallStaysWithItsResult)
{
    // A three-cornered column: a wall needs four outline points.
    UndoBase* group = nullptr;
    floor->addReferenceLines({V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)}, 1, false, group);
    undo.clear();
    const auto column = live(0x2000);
    ASSERT_EQ(column.size(), 1u);
    // Taken before the command runs, so that the record can be checked afterwards: its kind must
    // still be 1, a column.
    auto result = column[0]->searchResult.lock();
    ASSERT_TRUE(result);
    // With columns alone there is no mixed selection question, so the second answer goes to the
    // message that reports the failure.
    boxes.answers = {os::MessageBoxAnswer::Ok, os::MessageBoxAnswer::Ok};
    host.mainSelection.objects = {column[0]};
    type("cwc");
    EXPECT_FALSE(column[0]->isRemoved());
    EXPECT_EQ(result->kind, 1);
    EXPECT_TRUE(live(0x4000).empty());
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked.back().text, "转换失败，可能产生数据错误，请关闭软件后重新打开再试？");
    EXPECT_TRUE(printed(" 已转换  0  个物体   "));
}

// A precast slab region of truss type A90 with one panel holding a truss of that length.
std::shared_ptr<Plate> trussRegion(FloorLayer& floor, float trussLength, int32_t typeIndex = 2,
                                   const std::string& spec = "")
{
    auto region = makeObject<Plate>();
    floor.addChild(region);
    region->layerColours = 1;
    // Works on a copy and hands it back as the region's own setting, so the setting in effect
    // before is not edited in place.
    plateSetting s = *region->effectivePlateSetting();
    s.trussTypeIndex = typeIndex;
    s.trussSpecName = spec;
    region->setOwnSetting(s);
    auto panel = makeObject<subPlate>();
    region->addChild(panel);
    panel->layerColours = 1;
    auto group = makeObject<RebarBatch>();
    panel->addChild(group);
    // A plain pointer beside the child link made above; it must name the same group that the panel
    // holds as a child.
    panel->trusses = group.get();
    auto truss = group->addWalkingReinforcement();
    truss->bars[0] = std::make_shared<RebarData>();
    // Two points along x make the first bar of the truss exactly trussLength long.
    truss->bars[0]->editShape().addPoint(V(0, 0, 0));
    truss->bars[0]->editShape().addPoint(V(trussLength, 0, 0));
    return region;
}

TEST_F(ConversionTest, LongTrussesSwitchTheRegionToTheBSeries)
{
    auto region = trussRegion(*floor, 3.2f);
    ASSERT_EQ(region->effectivePlateSetting()->trussName(), "A90");
    host.mainSelection.objects = {region};
    type("cwt");
    EXPECT_EQ(region->effectivePlateSetting()->trussName(), "B90");
    // The command stays active after a change, ready for another selection.
    EXPECT_TRUE(manager->hasActiveCommand());
    EXPECT_TRUE(host.mainSelection.objects.empty());
    ASSERT_EQ(undo.activeRecords().size(), 1u);
    undo.undo();
    EXPECT_EQ(region->effectivePlateSetting()->trussName(), "A90");
    manager->cancelAll();
}

TEST_F(ConversionTest, AHigherThresholdOrATrussSpecificationKeepsTheASeries)
{
    auto region = trussRegion(*floor, 3.2f);
    // At 4.0 m this truss is longer than the 3.2 m one that switches by default, so only the
    // specification name can be what keeps its type.
    auto named = trussRegion(*floor, 4.0f, 2, "custom");
    host.mainSelection.objects = {named};
    type("cwt");
    EXPECT_EQ(named->effectivePlateSetting()->trussTypeIndex, 2);
    Command_Base* command = manager->activeCommand();
    ASSERT_NE(command, nullptr);
    // 499 is refused both before and after m, whereas 3500 is taken once m has asked for the
    // threshold.
    EXPECT_FALSE(command->acceptsInput("499"));
    type("m");
    EXPECT_FALSE(command->acceptsInput("499"));
    EXPECT_TRUE(command->acceptsInput("3500"));
    type("3500");
    EXPECT_NE(command->prompt().find("3500"), std::string::npos);
    host.mainSelection.objects = {region};
    // Empty text applies the command to the new selection. The 3.2 m truss is now below the
    // threshold of 3500 mm, so the region stays A90 and no undo record is made.
    type("");
    EXPECT_EQ(region->effectivePlateSetting()->trussName(), "A90");
    EXPECT_EQ(undo.activeRecords().size(), 0u);
    manager->cancelAll();
}

}  // namespace
