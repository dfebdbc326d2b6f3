// Undo records of slab region edits: a seeded script of region edits is undone to the saved
// bytes before each edit and redone to those after it; the shape of the record groups; a settings
// edit of one region never writes into a record other regions follow.
#include <gtest/gtest.h>

#include <random>

#include "RegionFixture.h"
#include "foundation/ArchiveWriter.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/PanelUndoScope.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<plateSplitData> strips(float width, int32_t count, float joint)
{
    auto d = std::make_shared<plateSplitData>();
    const float extent = count * width + (count - 1) * joint;
    d->extentX = extent;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(extent, 0, 0), Vector3(extent, 0, 3), Vector3(0, 0, 3)};
    PanelGroup g;
    g.count = count;
    g.width = width;
    g.length = 3.0f;
    g.joint = joint;
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

std::string saved(const Plate& plate)
{
    ArchiveWriter w;
    plate.save(w);
    return w.takeBytes();
}

std::string settingBytes(const plateSetting& setting)
{
    ArchiveWriter w;
    setting.save(w);
    return w.takeBytes();
}

// Every panel gets the bar groups its record always holds, as its regeneration makes them: a
// panel record writes a stand-in for a missing group, which carries a new object id each time.
void makeRecordGroups(Plate& plate)
{
    for (subPlate* panel : plate.panels())
        for (RebarBatch** field : {&panel->trusses, &panel->rxBars, &panel->rzBars, &panel->rxcBars, &panel->rzcBars})
            panel->ensureBarGroup(*field);
}

// The region's bytes once read back into a region of the same id and saved again: reading fills
// in what a fresh layout leaves empty (a truss without a type name takes the settings'
// one), so a restore that re-reads the panels is compared in that form.
std::string asRead(const Plate& plate)
{
    auto floor = makeObject<FloorLayer>();
    auto copy = makeObject<Plate>();
    floor->addChild(copy);
    copy->runtimeId = plate.runtimeId;
    copy->setStateText(plate.stateText());
    return saved(*copy);
}

class RegionUndo : public ::testing::Test {
protected:
    UndoStack stack;
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();

    void SetUp() override
    {
        floor->addChild(plate);
        plate->setOwnSetting(plateSetting());
        ASSERT_TRUE(plate->layoutPanels(strips(1.2f, 3, 0.02f), false));
        ASSERT_EQ(plate->panels().size(), 3u);
        makeRecordGroups(*plate);
    }
};

TEST_F(RegionUndo, SeededEditsUndoAndRedoByteForByte)
{
    std::mt19937 random(32);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Compared as read back: a state text re-reads the panels, and reading fills in what a fresh
    // layout leaves empty, so every state is taken in the form a project file gives it.
    std::vector<std::string> before, after;
    std::vector<int> kinds;
    for (int step = 0; step < 24; ++step) {
        before.push_back(asRead(*plate));
        UndoBase* group = nullptr;
        kinds.push_back(int(random() % 5));
        switch (kinds.back()) {
        case 0: {  // move the region
            PanelUndoScope scope;
            scope.placement = 1;
            Plate::recordUndo(plate, group, scope);
            plate->setPosition(Vector3(10 * unit(random), plate->getPosition().y, 10 * unit(random)), false, true);
            break;
        }
        case 1: {  // change the settings in force
            PanelUndoScope scope;
            scope.regionSetting = 1;
            Plate::recordUndo(plate, group, scope);
            plateSetting changed = plate->settingInForce();
            changed.panelThickness = 0.05f + 0.03f * unit(random);
            changed.closeGapMin = 0.01f * unit(random);
            plate->assignSettingInForce(changed);
            break;
        }
        case 2: {  // lay the region out anew
            plate->recordStateUndo(group);
            plate->relayout(strips(0.9f + 0.6f * unit(random), 2 + int32_t(random() % 3), 0.01f + 0.02f * unit(random)));
            makeRecordGroups(*plate);
            break;
        }
        case 3: {  // drop one panel
            plate->recordStateUndo(group);
            const auto live = plate->panels();
            if (!live.empty())
                live[random() % live.size()]->setRemoved(true, true, false);
            break;
        }
        default: {  // move and change settings in one edit
            PanelUndoScope scope;
            scope.placement = scope.regionSetting = 1;
            Plate::recordUndo(plate, group, scope);
            plate->setPosition(Vector3(-5 * unit(random), plate->getPosition().y, 3 * unit(random)), false, true);
            plateSetting changed = plate->settingInForce();
            changed.toppingThickness = 0.05f + 0.05f * unit(random);
            plate->assignSettingInForce(changed);
            break;
        }
        }
        ASSERT_NE(group, nullptr);
        after.push_back(asRead(*plate));
    }
    for (size_t i = before.size(); i-- > 0;) {
        stack.undo();
        ASSERT_EQ(asRead(*plate), before[i]) << "undo of edit " << i << " of kind " << kinds[i];
    }
    for (size_t i = 0; i < after.size(); ++i) {
        stack.redo();
        ASSERT_EQ(asRead(*plate), after[i]) << "redo of edit " << i << " of kind " << kinds[i];
    }
}

TEST_F(RegionUndo, RecordGroups)
{
    {
        SCOPED_TRACE("settings only: one record, no position or split-display record");
        UndoBase* group = nullptr;
        PanelUndoScope scope;
        scope.regionSetting = 1;
        Plate::recordUndo(plate, group, scope);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->kind, 0);
        EXPECT_TRUE(group->children.empty());
        ASSERT_EQ(stack.activeRecords().size(), 1u);
        EXPECT_EQ(stack.activeRecords().back(), group);
    }
    {
        SCOPED_TRACE("placement with an empty group: the split-display record is pushed and holds the rest");
        UndoBase* group = nullptr;
        PanelUndoScope scope;
        scope.placement = scope.regionSetting = 1;
        Plate::recordUndo(plate, group, scope);
        ASSERT_EQ(stack.activeRecords().size(), 2u);
        EXPECT_EQ(stack.activeRecords().back(), group);
        EXPECT_EQ(group->kind, 2);
        // The position record first, the settings record last; the panels' own records of the
        // placement, when they keep any, lie between.
        ASSERT_GE(group->children.size(), 2u);
        EXPECT_EQ(group->children.front()->kind, 0);
        EXPECT_EQ(group->children.back()->kind, 0);
        plate->splitDisplayDirty = 0;
        stack.undo();
        EXPECT_EQ(plate->splitDisplayDirty, 1);
    }
    {
        SCOPED_TRACE("a given group takes the records as children; nothing is pushed");
        UndoBase* outer = FillValueUndo2::create([] {}, true);
        UndoBase* group = outer;
        const size_t records = stack.activeRecords().size();
        plate->recordStateUndo(group);
        EXPECT_EQ(group, outer);
        EXPECT_EQ(outer->children.size(), 1u);
        EXPECT_EQ(stack.activeRecords().size(), records);
    }
}

// Two regions follow one record (the project default, their floor's, or each its own): a
// settings edit of the first and its undo leave the second's record as it was, and the undo gives
// the first back exactly the record it had (none of its own when it followed a shared one).
TEST(RegionSettingsUndo, EditAndUndoOfOneRegionLeaveTheOtherAlone)
{
    enum class Source { ProjectDefault, Floor, Own };
    const struct {
        const char* name;
        Source source;
    } cases[] = {
        {"both follow the project default", Source::ProjectDefault},
        {"both follow their floor's settings", Source::Floor},
        {"each has its own settings", Source::Own},
    };
    // The project default is put back however the test ends.
    const struct KeptDefault {
        std::shared_ptr<plateSetting> setting = projectDefaultPlateSetting();
        ~KeptDefault() { setProjectDefaultPlateSetting(setting); }
    } keptDefault;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UndoStack stack;
        setProjectDefaultPlateSetting(std::make_shared<plateSetting>());
        auto floor = makeObject<FloorLayer>();
        if (c.source == Source::Floor)
            floor->ownSlabSettings = std::make_shared<plateSetting>();
        std::shared_ptr<Plate> regions[2] = {makeObject<Plate>(), makeObject<Plate>()};
        for (const auto& region : regions) {
            floor->addChild(region);
            if (c.source == Source::Own)
                region->setOwnSetting(plateSetting());
            ASSERT_TRUE(region->layoutPanels(strips(1.2f, 2, 0.02f), false));
            makeRecordGroups(*region);
        }
        const std::shared_ptr<plateSetting> shared =
            c.source == Source::Floor ? floor->ownSlabSettings : projectDefaultPlateSetting();
        const std::string sharedBefore = settingBytes(*shared);
        const std::string firstBefore = saved(*regions[0]);
        const std::string otherBefore = saved(*regions[1]);
        const float thickness = regions[1]->effectivePlateSetting()->panelThickness;

        UndoBase* group = nullptr;
        PanelUndoScope scope;
        scope.regionSetting = 1;
        Plate::recordUndo(regions[0], group, scope);
        ASSERT_NE(group, nullptr);
        plateSetting changed = regions[0]->settingInForce();
        changed.panelThickness = 0.08f;
        regions[0]->assignSettingInForce(changed);
        EXPECT_FLOAT_EQ(regions[0]->effectivePlateSetting()->panelThickness, 0.08f);
        EXPECT_FLOAT_EQ(regions[1]->effectivePlateSetting()->panelThickness, thickness);
        EXPECT_TRUE(saved(*regions[1]) == otherBefore) << "the other region changed";
        EXPECT_TRUE(settingBytes(*shared) == sharedBefore) << "the shared record changed";
        const std::string firstAfter = saved(*regions[0]);

        stack.undo();
        EXPECT_TRUE(saved(*regions[0]) == firstBefore) << "the undo did not restore the region";
        EXPECT_TRUE(saved(*regions[1]) == otherBefore) << "the other region changed";
        EXPECT_TRUE(settingBytes(*shared) == sharedBefore) << "the shared record changed";
        EXPECT_EQ(regions[0]->ownSetting == nullptr, c.source != Source::Own);
        EXPECT_FLOAT_EQ(regions[0]->effectivePlateSetting()->panelThickness, thickness);

        stack.redo();
        EXPECT_TRUE(saved(*regions[0]) == firstAfter) << "the redo did not restore the edit";
        EXPECT_TRUE(saved(*regions[1]) == otherBefore) << "the other region changed";
        EXPECT_TRUE(settingBytes(*shared) == sharedBefore) << "the shared record changed";
    }
}

TEST_F(RegionUndo, AssigningEqualSettingsChangesNothing)
{
    plate->settingInForce().groupIndex = 7;
    const plateSetting same = plate->settingInForce();
    plate->assignSettingInForce(same);
    EXPECT_EQ(plate->settingInForce().groupIndex, 7);
}

TEST(RegionUndoOwnership, RegionNotHeldBySharedPointerCannotBeRecorded)
{
    UndoStack stack;
    Plate loose;
    UndoBase* group = nullptr;
    EXPECT_THROW(loose.recordStateUndo(group), std::bad_weak_ptr);
    EXPECT_THROW(Plate::recordUndo(nullptr, group, PanelUndoScope()), std::bad_weak_ptr);
    EXPECT_EQ(group, nullptr);
    EXPECT_TRUE(stack.activeRecords().empty());
}

}  // namespace
}  // namespace zel
