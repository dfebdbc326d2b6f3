// The numbering dialog without a display: the options word from its windows and back, the scope
// refusals, a 3 x 3 grid of beams on two floors numbered in the chosen order with one undo
// step that undo and redo replay, the numbering areas as scope, and slab panels named from
// their atlas codes.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "GuiTestFixture.h"
#include "RecordingConsole.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dialogs/GUI_CreateNameID.h"
#include "building/NumberingState.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/AutoNumbering.h"
#include "model/ObjectManager.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

class Numbering : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        undo = std::make_unique<UndoStack>();
        objects = std::make_unique<ObjectManager>();
        dialog = std::make_unique<GUI_CreateNameID>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        dialog->selection = [this] { return selected; };
        objects->numberingPlanRect = [this](const BaseObject& object, NumberingRect& rect) {
            const auto it = places.find(&object);
            if (it == places.end())
                return false;
            rect = {it->second.first, it->second.second, it->second.first + 2.0, it->second.second + 0.3};
            return true;
        };
    }
    void TearDown() override
    {
        dialog.reset();
        beams.clear();
        objects.reset();
        undo.reset();
        GuiTestFixture::TearDown();
    }
    // Beams at x, z in {0, 10, 20} m on each of two floors, in a shuffled order.
    void makeGrid()
    {
        for (int f = 0; f < 2; ++f) {
            auto floor = objects->currentBuilding().addFloor(1);
            for (int k : {4, 0, 8, 2, 6, 1, 7, 3, 5}) {
                auto beam = std::make_shared<Beam2>();
                floor->addChild(beam);
                places[beam.get()] = {10.0 * (k % 3), 10.0 * (k / 3)};
                beams.push_back(beam);
            }
        }
    }
    // The numbers as a grid per floor: rows z = 0, 10, 20, columns x = 0, 10, 20.
    std::vector<std::vector<int64_t>> grid() const
    {
        std::vector<std::vector<int64_t>> out(2, std::vector<int64_t>(9, 0));
        for (size_t i = 0; i < beams.size(); ++i) {
            const auto& [x, z] = places.at(beams[i].get());
            out[i / 9][size_t(z / 10) * 3 + size_t(x / 10)] = beams[i]->number;
        }
        return out;
    }
    void choose(int kind)
    {
        dialog->memberKind = kind;
        dialog->refresh();
    }

    ::testsupport::RecordingConsole console;
    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<GUI_CreateNameID> dialog;
    std::vector<std::shared_ptr<BaseObject>> selected;
    std::vector<std::shared_ptr<Beam2>> beams;
    std::map<const BaseObject*, std::pair<double, double>> places;
};

TEST_F(Numbering, OptionsWordFromTheWindows)
{
    // Nothing chosen: run left, rows up, per floor, automatic corner.
    for (const char* name : {"RadiobuttonMultiLU", "RadioButtonA", "RadioButtonB", "RadioButtonC", "Auto"})
        dialog->setSelected(name, false);
    EXPECT_EQ(dialog->optionsFromWindows(), 0x50002u);
    struct Case {
        std::vector<const char*> chosen;
        uint32_t word;
    };
    const Case cases[] = {
        {{"RadiobuttonMultiDL", "RadioButtonB"}, 0x50300u},
        {{"RadiobuttonMultiRD", "RadioButtonC", "RB"}, 0x30060103u},
        {{"RadiobuttonMultiUR", "RadioButtonA", "LT", "CheckboxSameIdMerge"}, 0x11040201u},
        {{"RadiobuttonMultiLU", "RadioButtonD", "RT", "mSeperateKLBeam"}, 0xC2050002u},
    };
    for (const Case& c : cases) {
        for (const char* name : {"RadioButtonA", "RadioButtonB", "RadioButtonC", "RadioButtonD", "CheckboxSameIdMerge",
                                 "mSeperateKLBeam"})
            dialog->setSelected(name, false);
        for (const char* name : c.chosen)
            dialog->setSelected(name, true);
        EXPECT_EQ(dialog->optionsFromWindows(), c.word) << c.chosen.front();
        // The stored word shows the same windows again (the stair grouping only for stairs).
        objects->numberingOptions = c.word;
        choose((c.word & 0x2000000u) ? 1 : 2);
        EXPECT_EQ(dialog->optionsFromWindows(), c.word) << c.chosen.front();
    }
    choose(1);
    EXPECT_EQ(dialog->caption, "楼梯编号编辑");
    EXPECT_TRUE(dialog->child("RadioButtonD")->isVisible());
    EXPECT_FALSE(dialog->child("CheckboxTj")->isVisible());
    choose(4);
    EXPECT_EQ(std::string(dialog->child("CheckboxTj")->getText().c_str()), "包含柱详图编号");
}

TEST_F(Numbering, RefusalsKeepTheModel)
{
    makeGrid();
    choose(0);  // slab panels
    selected = {beams[0], beams[1]};
    EXPECT_EQ(dialog->renumber(GUI_CreateNameID::Scope::Selection), -1);
    EXPECT_EQ(console.lines.back().text, "没有可更改编号的构件，请确认选择是否正确......");
    EXPECT_EQ(dialog->renumber(GUI_CreateNameID::Scope::SelectedAreas), -1);
    EXPECT_EQ(console.lines.back().text, "没有选中的编号前缀区域，请确认选择是否正确......");
    for (const auto& beam : beams)
        EXPECT_EQ(beam->number, -1);
}

TEST_F(Numbering, GridOrderAndOneUndoStep)
{
    makeGrid();
    choose(2);  // beams
    struct Case {
        std::vector<const char*> chosen;
        std::vector<std::vector<int64_t>> numbers;
    };
    const Case cases[] = {
        // Run left, rows up, per floor.
        {{"RadiobuttonMultiLU", "RadioButtonB", "Auto"},
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        // The same over the whole building: the second floor goes on.
        {{"RadiobuttonMultiLU", "RadioButtonC", "Auto"},
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}},
        // Run down from the left: columns from x = 0, each from z = 20 down.
        {{"RadiobuttonMultiDL", "RadioButtonB", "Auto"},
         {{3, 6, 9, 2, 5, 8, 1, 4, 7}, {3, 6, 9, 2, 5, 8, 1, 4, 7}}},
        // Run right, rows down: from x = 20, rows from z = 20.
        {{"RadiobuttonMultiRD", "RadioButtonB", "Auto"},
         {{9, 8, 7, 6, 5, 4, 3, 2, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}},
    };
    for (const Case& c : cases) {
        for (const char* name : c.chosen)
            dialog->setSelected(name, true);
        ASSERT_EQ(dialog->renumber(GUI_CreateNameID::Scope::WholeBuilding), 18) << c.chosen.front();
        EXPECT_EQ(grid(), c.numbers) << c.chosen.front() << " " << c.chosen[1];
        EXPECT_EQ(console.lines.back().text, "共更改了 18 个构件编号");
    }
    // A name of its own is kept and not renumbered; with "CheckboxClear" it goes.
    beams[0]->name = "K1";
    dialog->setSelected("RadiobuttonMultiLU", true);
    dialog->setSelected("RadioButtonB", true);
    ASSERT_EQ(dialog->renumber(GUI_CreateNameID::Scope::WholeBuilding), 18);
    EXPECT_EQ(beams[0]->name, "K1");
    dialog->setSelected("CheckboxClear", true);
    ASSERT_EQ(dialog->renumber(GUI_CreateNameID::Scope::WholeBuilding), 18);
    EXPECT_EQ(beams[0]->name, "");
    EXPECT_EQ(grid()[0], (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // One undo step restores the numbers and settings before it; redo repeats it.
    const auto after = grid();
    const uint32_t wordAfter = objects->numberingOptions;
    dialog->setSelected("CheckboxClear", false);
    dialog->setSelected("RadiobuttonMultiRD", true);
    ASSERT_EQ(dialog->renumber(GUI_CreateNameID::Scope::WholeBuilding), 18);
    const auto reversed = grid();
    EXPECT_NE(reversed, after);
    undo->undo();
    EXPECT_EQ(grid(), after);
    EXPECT_EQ(objects->numberingOptions, wordAfter);
    undo->redo();
    EXPECT_EQ(grid(), reversed);
}

// A numbering area of the floor's beam list over the plan rectangle x0..x1, z0..z1.
std::shared_ptr<Shape3D> beamArea(FloorLayer& floor, float x0, float z0, float x1, float z1)
{
    auto area = makeShape3D();
    if (!area->outline)
        area->outline = std::make_shared<MultiLine>();
    for (const auto& [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        area->outline->addPoint({x, 0.0f, z});
    area->outline->closeCurrentLine(true);
    floor.numberingAreas[FloorLayer::kBeamAreas].push_back(area);
    return area;
}

TEST_F(Numbering, SelectedAreasNumberTheMembersInsideThem)
{
    makeGrid();
    for (const auto& beam : beams) {
        const auto& [x, z] = places.at(beam.get());
        beam->setPositionPlain({float(x), 0.0f, float(z)});
    }
    auto& floors = objects->currentBuilding().floors;
    auto& first = static_cast<FloorLayer&>(*floors[0]);
    auto& second = static_cast<FloorLayer&>(*floors[1]);
    // The left column of the first floor; an area of the second floor is not the shown floor's.
    auto left = beamArea(first, -1, -1, 1, 21);
    auto empty = beamArea(first, 40, 40, 50, 50);
    auto elsewhere = beamArea(second, -1, -1, 21, 21);
    choose(2);
    dialog->setSelected("RadiobuttonMultiLU", true);
    dialog->setSelected("RadioButtonB", true);
    ASSERT_EQ(dialog->renumber(GUI_CreateNameID::Scope::WholeBuilding), 18);
    const auto before = grid();
    dialog->child("startnumb")->setText("100");

    struct Case {
        std::vector<std::shared_ptr<BaseObject>> chosen;
        int renumbered;
        std::string report;
    };
    const Case cases[] = {
        {{empty, elsewhere}, -1, "没有选中的编号前缀区域，请确认选择是否正确......"},
        {{left, beams[0]}, 3, "共选中了 1 个编号前缀区域，共更改了 3 个构件编号"},
        {{empty, left}, 3, "共选中了 1 个编号前缀区域，共更改了 3 个构件编号"},
    };
    for (const Case& c : cases) {
        selected = c.chosen;
        EXPECT_EQ(dialog->renumber(GUI_CreateNameID::Scope::SelectedAreas), c.renumbered) << c.report;
        EXPECT_EQ(console.lines.back().text, c.report);
    }
    // Only the three beams of the area (x = 0 on the first floor) were numbered again.
    const auto after = grid();
    for (size_t i = 0; i < 9; ++i) {
        if (i % 3 == 0)
            EXPECT_GE(after[0][i], 100) << i;
        else
            EXPECT_EQ(after[0][i], before[0][i]) << i;
    }
    EXPECT_EQ(after[1], before[1]);
}

class AtlasCodes : public Numbering {
protected:
    // DBS1-67-3924-<n>: plan 1, width 67, length 3924.
    static int64_t atlasNumber(int n) { return int64_t((100000000ull + 67000000ull + 392400ull + uint64_t(n)) << 16); }
    std::shared_ptr<subPlate> addPanel(Plate& region, const std::string& name, int n)
    {
        auto panel = makeObject<subPlate>();
        panel->name = name;
        panel->number = atlasNumber(n);
        region.addChild(panel);
        return panel;
    }
};

TEST_F(AtlasCodes, EveryPanelOfTheBuildingWhateverTheScope)
{
    makeGrid();
    auto& floor = static_cast<FloorLayer&>(*objects->currentBuilding().floors[0]);
    auto region = makeObject<Plate>();
    floor.addChild(region);
    auto own = addPanel(*region, "KB-3", 17);
    auto bare = addPanel(*region, "", 18);
    bare->verbatimName = 1;
    choose(0);
    EXPECT_EQ(std::string(dialog->child("CheckboxTj")->getText().c_str()), "图集编号");

    // With no clear only panels without a name (or named from the code before) are named.
    struct Case {
        bool clear;
        GUI_CreateNameID::Scope scope;
        std::string ownName;
    };
    const Case cases[] = {
        {false, GUI_CreateNameID::Scope::Selection, "KB-3"},
        {true, GUI_CreateNameID::Scope::SelectedAreas, "1-67-3924-17"},
    };
    for (const Case& c : cases) {
        selected = {beams[0]};  // no panel selected and no area: the scope is not looked at
        dialog->setSelected("CheckboxTj", true);
        dialog->setSelected("CheckboxClear", c.clear);
        EXPECT_EQ(dialog->renumber(c.scope), 2) << c.clear;
        EXPECT_EQ(own->name, c.ownName);
        EXPECT_EQ(bare->name, "1-67-3924-18");
        EXPECT_EQ(bare->autoNumbered, 1);
        EXPECT_EQ(bare->verbatimName, 0);
        EXPECT_TRUE(numberChanged(*bare));
        EXPECT_EQ(floor.namePrefixOf(bare.get()), "DBS");
    }
    // The beams were not touched.
    for (const auto& beam : beams)
        EXPECT_EQ(beam->number, -1);

    // One undo step gives back the names and flags; an ordinary renumbering drops names made
    // from the atlas code (the panels are not prefabricated, so they get no new number).
    undo->undo();
    EXPECT_EQ(own->name, "KB-3");
    EXPECT_EQ(own->autoNumbered, 0);
    EXPECT_EQ(bare->name, "1-67-3924-18") << "named by the first run";
    undo->undo();
    EXPECT_EQ(bare->name, "");
    EXPECT_EQ(bare->verbatimName, 1);
    EXPECT_EQ(bare->autoNumbered, 0);
    undo->redo();
    EXPECT_EQ(bare->name, "1-67-3924-18");
    dialog->setSelected("CheckboxTj", false);
    dialog->setSelected("CheckboxClear", false);
    EXPECT_EQ(dialog->renumber(GUI_CreateNameID::Scope::WholeBuilding), 2);
    EXPECT_EQ(bare->name, "");
    EXPECT_EQ(bare->autoNumbered, 0);
    EXPECT_EQ(own->name, "KB-3") << "a name of its own stays";
}

TEST_F(Numbering, ColumnBoxSetsTheDetailNameSwitch)
{
    makeGrid();
    auto& floor = static_cast<FloorLayer&>(*objects->currentBuilding().floors[1]);
    auto column = makeObject<Column2>();
    floor.addChild(column);
    auto group = std::make_shared<SearchResult>(1);
    group->columnSettingName = "KZ1";
    column->searchResult = group;
    column->number = 7;
    auto named = makeObject<Column2>();
    floor.addChild(named);
    named->name = "Z-A";
    named->searchResult = group;
    setIncludeColumnDetailName(false);

    // The box shows the switch for columns; a renumbering of columns stores its state, even when
    // the scope then gives nothing (the switch comes before the scope). Panels leave it alone.
    struct Case {
        int kind;
        bool box;
        GUI_CreateNameID::Scope scope;
        bool switchAfter;
        std::string columnName;
    };
    const Case cases[] = {
        {4, true, GUI_CreateNameID::Scope::SelectedAreas, true, "KZ1-7"},
        {0, false, GUI_CreateNameID::Scope::Selection, true, "KZ1-7"},
        {4, false, GUI_CreateNameID::Scope::Selection, false, "7"},
        {4, true, GUI_CreateNameID::Scope::Selection, true, "KZ1-7"},
    };
    selected = {beams[0]};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.box ? " ticked" : " clear"));
        choose(c.kind);
        EXPECT_EQ(dialog->selected("CheckboxTj"), c.kind == 4 && includeColumnDetailName());
        dialog->setSelected("CheckboxTj", c.box);
        column->labelDirty = 0;
        const bool before = includeColumnDetailName();
        dialog->renumber(c.scope);
        EXPECT_EQ(includeColumnDetailName(), c.switchAfter);
        EXPECT_EQ(column->labelDirty, before != c.switchAfter ? 1 : 0) << "labels rebuilt on a change only";
        EXPECT_EQ(column->getName(), c.columnName);
        EXPECT_EQ(named->getName(), "Z-A") << "a name of its own is shown as it is";
        choose(c.kind);
        EXPECT_EQ(dialog->selected("CheckboxTj"), c.kind == 4 && c.switchAfter);
    }
    setIncludeColumnDetailName(false);
}

TEST_F(Numbering, BoxValuesOutOfTheIntRangeAreNoNumbers)
{
    makeGrid();
    choose(2);
    objects->numberingMode = 3;
    struct Case {
        const char* start;
        const char* tolerance;
        int32_t storedTolerance;
        int64_t firstNumber;
    };
    const Case cases[] = {
        {"", "", 0, 1},
        {"5", "12", 12, 5},
        {"99999999999999999999", "2147483648", 12, 1},
        {"2147483647", "2147483647", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        dialog->child("startnumb")->setText(c.start);
        dialog->child("mSplitPrecission")->setText(c.tolerance);
        dialog->setSelected("RadiobuttonMultiLU", true);
        dialog->setSelected("RadioButtonC", true);
        ASSERT_EQ(dialog->renumber(GUI_CreateNameID::Scope::WholeBuilding), 18) << c.start;
        EXPECT_EQ(objects->numberingMode, c.storedTolerance) << c.tolerance;
        EXPECT_EQ(grid()[0][0], c.firstNumber) << c.start;
    }
}

}  // namespace
}  // namespace zel
