// Resetting the code texts and names of slab panels as one undoable edit.
#include <gtest/gtest.h>

#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

// DBS1-67-3924-42 without its letters: plan 1, width 67, length 3924, number 42.
constexpr uint64_t kNumber = ((100000000ull * 1 + 1000000ull * 67 + 100ull * 3924 + 42) << 16);

// Builds a building with one floor and one slab region. resetSlabPanelNumbering gets no floor, so
// the panels have to hang below the manager's current building to be found.
struct PanelNumberResetFixture {
    ObjectManager manager;
    UndoStack stack;
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    PanelNumberResetFixture()
    {
        manager.currentBuilding().floors.push_back(floor);
        floor->addChild(region);
    }
    // Starts with verbatimName 1, so that a reset, which clears it, can be seen. The request
    // argument is stored in autoNumbered.
    std::shared_ptr<subPlate> panel(const std::string& name, bool request, int64_t number = int64_t(kNumber))
    {
        auto p = makeObject<subPlate>();
        p->name = name;
        p->autoNumbered = request ? 1 : 0;
        p->verbatimName = 1;
        p->number = number;
        region->addChild(p);
        return p;
    }
};

}  // namespace

TEST(PanelNumberResetTest, CodeTextDropsThePrefixAndMarksThePanel)
{
    subPlate panel;
    // The digits above the low 16 bits are 167392442, read as 1, 67, 3924 and 42.
    panel.number = int64_t(kNumber);
    panel.verbatimName = 1;
    panel.resetCodeText();
    EXPECT_EQ(formatPanelCode(kNumber, false), "DBS1-67-3924-42");
    EXPECT_EQ(panel.codeText, "1-67-3924-42");
    EXPECT_EQ(panel.name, "1-67-3924-42");
    EXPECT_EQ(panel.verbatimName, 0);
    EXPECT_EQ(panel.regenerateRequested, 1);
    EXPECT_EQ(panel.autoNumbered, 1);
}

TEST(PanelNumberResetTest, OnlyPanelsAskingForItOrWithoutANameUnlessAll)
{
    for (const int all : {0, 1}) {
        SCOPED_TRACE(all);
        PanelNumberResetFixture f;
        // This panel has a name and no request, so it changes just in the pass where all is 1. The
        // other two change in both.
        auto named = f.panel("12", false);
        auto unnamed = f.panel("", false);
        auto asking = f.panel("KB-3", true);
        resetSlabPanelNumbering(all);
        EXPECT_EQ(named->name, all ? "1-67-3924-42" : "12");
        EXPECT_EQ(named->verbatimName, all ? 0 : 1);
        EXPECT_EQ(named->number, int64_t(kNumber));
        for (const auto& p : {unnamed, asking}) {
            EXPECT_EQ(p->name, "1-67-3924-42");
            EXPECT_EQ(p->verbatimName, 0);
            EXPECT_EQ(p->autoNumbered, 1);
        }
        // The letters missing from the name are supplied by the floor when asked.
        EXPECT_EQ(f.floor->namePrefixOf(unnamed.get()), "DBS");
    }
}

TEST(PanelNumberResetTest, OneUndoStepRestoresEveryPanel)
{
    PanelNumberResetFixture f;
    // The mode is 7 when the record is made and is set to 9 after the reset. Undo must bring back
    // 7, so the record also covers the manager's state.
    f.manager.numberingMode = 7;
    auto named = f.panel("12", false);
    auto unnamed = f.panel("", false, 5);
    auto asking = f.panel("KB-3", true);
    const size_t before = f.stack.activeRecords().size();
    resetSlabPanelNumbering(1);
    // Three panels change, but the stack grows by one record.
    EXPECT_EQ(f.stack.activeRecords().size(), before + 1);
    f.manager.numberingMode = 9;

    f.stack.undo();
    EXPECT_EQ(f.manager.numberingMode, 7);
    EXPECT_EQ(named->name, "12");
    EXPECT_EQ(unnamed->name, "");
    EXPECT_EQ(asking->name, "KB-3");
    // Undo keeps the stored numbers, also of panels whose names are no numbers.
    EXPECT_EQ(named->number, int64_t(kNumber));
    EXPECT_EQ(unnamed->number, 5);
    EXPECT_EQ(asking->number, int64_t(kNumber));
    // The reset had set this to 1 for all three; undo gives back the separate former values, 0
    // here and 1 for the panel that asked.
    EXPECT_EQ(named->autoNumbered, 0);
    EXPECT_EQ(asking->autoNumbered, 1);
    for (const auto& p : {named, unnamed, asking})
        EXPECT_EQ(p->verbatimName, 1);

    f.stack.redo();
    for (const auto& p : {named, unnamed, asking}) {
        EXPECT_EQ(p->verbatimName, 0);
        EXPECT_EQ(p->autoNumbered, 1);
    }
    EXPECT_EQ(named->name, "1-67-3924-42");
}

TEST(PanelNumberResetTest, ABuildingWithoutSlabRegionsRecordsOnlyTheManagersState)
{
    ObjectManager manager;
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    manager.currentBuilding().floors.push_back(floor);
    resetSlabPanelNumbering(1);
    ASSERT_EQ(stack.activeRecords().size(), 1u);
    // The record is still pushed, but without panel records below it.
    EXPECT_TRUE(stack.activeRecords().front()->children.empty());
}

TEST(PanelNumberResetTest, ARefusedRecordStillResetsThePanels)
{
    PanelNumberResetFixture f;
    auto* open = ModifyUndo2<bool>::make([] { return false; }, [](const bool&) {}, false);
    // While this record is open, the stack takes no further one. The reset must rename the panel
    // all the same, and the count stays at 1.
    open->open = 1;
    ASSERT_TRUE(f.stack.push(open));
    auto unnamed = f.panel("", false);
    resetSlabPanelNumbering(0);
    EXPECT_EQ(unnamed->name, "1-67-3924-42");
    EXPECT_EQ(f.stack.activeRecords().size(), 1u);
}
