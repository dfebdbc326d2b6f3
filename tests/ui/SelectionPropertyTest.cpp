// The selection property panel on the null renderer: the flags it reads off a selection and the
// panels it then shows in phase 2 (member settings with their tool-bar tab, slab splitting) and
// phase 4 (plane design); its speciality strip: category rows with their counts, the switches'
// filter, choosing a row, the phase rule of 2D walls and the pruning after an erase with undo.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_PlateSplit.h"
#include "dialogs/GUI_PrefebProperty.h"
#include "dialogs/GUI_RebarAttribute.h"
#include "dialogs/GUI_RebarEdit.h"
#include "model/CreateUndo2.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_Speciality.h"
#include "ui/ToolBarManager.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "wall/Wall2D.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;
using mainwindowtest::Member;

class SelectionProperty : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        panel = main->selectionProperty.get();
        panel->setVisible(true);
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        SelectionSet s;
        s.objects = list;
        s.normalise();
        main->setSelection(s, nullptr, true, false);
    }
    std::shared_ptr<Plate> region(int slabType, bool prefabricated)
    {
        auto r = makeObject<Plate>();
        plateSetting setting;
        setting.slabType = slabType;
        r->setOwnSetting(setting);
        r->layerColours = prefabricated ? 1 : 0;
        floor->addChild(r);
        return r;
    }
    GraphicsSystem graphics;
    GUI_SelectionProperty* panel = nullptr;
};

TEST_F(SelectionProperty, FlagsOfASelection)
{
    auto beam = addMember(0x200), beam2 = addMember(0x200), column = addMember(0x2000), part = addMember(0x1000);
    auto wall = addMember(0x8000);
    auto slab2 = region(2, true), slab0 = region(0, true), loose = region(0, false);
    struct Case {
        std::vector<std::shared_ptr<BaseObject>> objects;
        bool slabs, beams, columns, walls, prefab, type2;
    };
    const Case cases[] = {
        {{}, false, false, false, false, true, false},
        {{beam, beam2}, false, true, false, false, true, false},
        {{beam, column}, false, false, false, false, true, false},
        {{part, wall}, false, false, false, true, true, false},
        {{slab2}, true, false, false, false, true, true},
        {{slab2, slab0}, true, false, false, false, true, false},
        {{slab0, loose}, true, false, false, false, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        SelectionSet s;
        s.objects = c.objects;
        const SelectionPanelFlags f = SelectionPanelFlags::of(s, {});
        EXPECT_EQ(f.allSlabs, c.slabs);
        EXPECT_EQ(f.allBeams, c.beams);
        EXPECT_EQ(f.allColumns, c.columns);
        EXPECT_EQ(f.allWalls, c.walls);
        EXPECT_EQ(f.allPrefabricated, c.prefab);
        EXPECT_EQ(f.allSlabType2, c.type2);
    }
}

TEST_F(SelectionProperty, PanelsThatFitTheSelection)
{
    ASSERT_TRUE(panel->visible);
    auto beam = addMember(0x200), beam2 = addMember(0x200), column = addMember(0x2000);
    // Nothing selected: only the speciality strip.
    select({});
    EXPECT_TRUE(main->speciality->visible);
    EXPECT_FALSE(main->beamSetting->visible);
    EXPECT_FALSE(main->plateSettings->visible);
    EXPECT_FALSE(panel->plateSplit()->visible);
    // A beam and a column: neither settings panel.
    select({beam, column});
    EXPECT_FALSE(main->beamSetting->visible);
    EXPECT_FALSE(main->columnSetting->visible);
    // Two beams: the beam settings, and the beam tab.
    select({beam, beam2});
    EXPECT_TRUE(main->beamSetting->visible);
    EXPECT_EQ(main->toolBarManager->shownPage(), main->toolBarManager->findWindow("beam"));
    // Slab regions of type 2 show the slab settings only; another type adds the split panel,
    // unless one of them is not prefabricated.
    auto slab2 = region(2, true), slab0 = region(0, true), loose = region(0, false);
    select({slab2});
    EXPECT_TRUE(main->plateSettings->visible);
    EXPECT_FALSE(panel->plateSplit()->visible);
    EXPECT_EQ(main->toolBarManager->shownPage(), main->toolBarManager->findWindow("plate"));
    select({slab2, slab0});
    EXPECT_TRUE(panel->plateSplit()->visible);
    select({slab0, loose});
    EXPECT_FALSE(panel->plateSplit()->visible);
    EXPECT_FALSE(main->beamSetting->visible);

    // Phase 4: the beam height panel always, the prefabrication panel for a selection.
    graphics.workPhase = 4;
    select({});
    EXPECT_TRUE(main->beamHeight->visible);
    EXPECT_FALSE(main->prefebProperty->visible);
    select({beam});
    EXPECT_TRUE(main->prefebProperty->visible);
    // Phase 1 shows the speciality strip alone; other phases hide the panel.
    graphics.workPhase = 1;
    panel->setVisible(true);
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(main->speciality->visible);
    EXPECT_FALSE(main->beamHeight->visible);
    EXPECT_FALSE(main->beamSetting->visible);
    graphics.workPhase = 3;
    panel->setVisible(true);
    EXPECT_FALSE(panel->visible);
}

TEST_F(SelectionProperty, BarAttributeRowsFollowTheIsolatedGroupAndTheSlabPanelListens)
{
    auto region = makeObject<Plate>();
    floor->addChild(region);
    auto slabPanel = makeObject<subPlate>();
    region->addChild(slabPanel);
    auto bottom = makeObject<RebarBatch>(), truss = makeObject<RebarBatch>();
    slabPanel->addChild(bottom);
    slabPanel->addChild(truss);
    slabPanel->rxBars = bottom.get();
    slabPanel->trusses = truss.get();
    GUI_RebarAttribute& attributes = *main->rebarAttribute;
    CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
    // The dialog's own rows are set aside for rows of the test's kinds.
    const auto ownRows = attributes.rows;
    CEGUI::Window* const ownGeneralRow = attributes.generalRow;
    attributes.rows.clear();
    const uint32_t flags[] = {0x1, 0x2, 0x4, 0x8};
    for (uint32_t f : flags)
        attributes.rows.push_back({wm.createWindow("DefaultWindow"), f});
    attributes.generalRow = wm.createWindow("DefaultWindow");
    auto enabledRows = [&] {
        std::vector<bool> on;
        for (const auto& row : attributes.rows)
            on.push_back(!row.window->isDisabled());
        on.push_back(!attributes.generalRow->isDisabled());
        return on;
    };
    // A bottom-bar group isolated: the bar edit panel, rows of kinds 0x1 and 0x4 only.
    main->setIsolationStack({{bottom}});
    select({});
    EXPECT_TRUE(panel->rebarEdit()->visible);
    EXPECT_EQ(enabledRows(), (std::vector<bool>{true, false, true, false, false}));
    // The truss group: no bar edit panel, the attribute panel hidden, every row enabled again.
    main->setIsolationStack({{truss}});
    select({});
    EXPECT_FALSE(panel->rebarEdit()->visible);
    EXPECT_FALSE(attributes.visible);
    EXPECT_EQ(enabledRows(), (std::vector<bool>(5, true)));
    // The slab settings panel reports to this panel.
    main->setIsolationStack({});
    select({region});
    EXPECT_EQ(main->plateSettings->changingSelectionListener,
              static_cast<GUI_ChangingSelectionProperty_Listener*>(panel));
    for (const auto& row : attributes.rows)
        wm.destroyWindow(row.window);
    wm.destroyWindow(attributes.generalRow);
    attributes.rows = ownRows;
    attributes.generalRow = ownGeneralRow;
}

class Speciality : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        main->selectionProperty->setVisible(true);
        strip = main->speciality.get();
        ASSERT_TRUE(strip->visible);
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        SelectionSet s;
        s.objects = list;
        s.normalise();
        main->setSelection(s, nullptr, true, false);
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> texts;
        for (const auto& item : strip->list()->items)
            texts.push_back(item->text);
        return texts;
    }
    GraphicsSystem graphics;
    GUI_Speciality* strip = nullptr;
};

TEST_F(Speciality, RowsCountTheSelectionByCategory)
{
    auto b1 = addMember(0x200), b2 = addMember(0x200), c = addMember(0x2000);
    select({b1, b2, c});
    EXPECT_EQ(rows(), (std::vector<std::string>{"梁(2)", "柱(1)", "全部(3)"}));
    // A slab region with its six panels: one row, no all row.
    auto region = addMember(0x80000);
    for (int i = 0; i < 6; ++i)
        region->addChild(makeObject<Member>(0x100000));
    select({region});
    EXPECT_EQ(rows(), (std::vector<std::string>{"板区域(1)(6)"}));
    // Cast-in-place objects leave when "showunprefab" is off; the all row still counts them.
    b2->layerColours = 0;
    select({b1, b2, c});
    static_cast<CEGUI::ToggleButton*>(strip->switchWindow("showunprefab"))->setSelected(false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"梁(1)", "柱(1)", "全部(3)"}));
    static_cast<CEGUI::ToggleButton*>(strip->switchWindow("showunprefab"))->setSelected(true);
    // Choosing the beam row selects the beams; the list stays.
    const auto before = rows();
    strip->list()->items.front()->selected = true;
    EXPECT_TRUE(strip->onCategoriesChosen());
    EXPECT_EQ(main->selection.objects.size(), 2u);
    EXPECT_TRUE(holds(main->selection, b1.get()));
    EXPECT_TRUE(holds(main->selection, b2.get()));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(strip->chosenCategory(), 2);
}

TEST_F(Speciality, TwoDimensionalWallsByPhase)
{
    auto wall = makeObject<Wall2D>();
    wall->wallKind = 1;
    floor->addChild(wall);
    EXPECT_EQ(GUI_Speciality::categoryOf(*wall, 1), 30) << "承重外墙 in phase 1";
    EXPECT_EQ(GUI_Speciality::categoryOf(*wall, 2), 13) << "the closing row of the type flags";
    EXPECT_EQ(GUI_Speciality::lookupCategory(49, 7), 53) << "other stair parts";
    EXPECT_EQ(GUI_Speciality::lookupCategory(34, 16), 40);
}

TEST_F(Speciality, PruningAfterAnEraseUndoes)
{
    auto b1 = addMember(0x200), b2 = addMember(0x200), c = addMember(0x2000);
    select({b1, b2, c});
    strip->list()->items.back()->selected = true;  // 全部
    strip->onCategoriesChosen();
    ASSERT_EQ(strip->chosenCategory(), GUI_Speciality::kAllCategory);
    c->stateFlags |= BaseObject::kRemoved;
    UndoBase* group = nullptr;
    strip->onModelChanged(&group);
    ASSERT_EQ(strip->heldObjects().size(), 1u) << "only the removed object stays held";
    EXPECT_EQ(strip->heldObjects().front(), c);
    EXPECT_TRUE(rows().empty()) << "a removed object is never listed";
    ASSERT_NE(group, nullptr);
    // Undo swaps the held objects back (the panel is hidden meanwhile, so nothing rebuilds).
    graphics.workPhase = 3;
    undo.undo();
    EXPECT_EQ(strip->heldObjects().size(), 3u);
}

// The Delete key hands the panels no undo slot: the strip's records join the erase's own group,
// so one undo brings back the member and the list (a null slot was dereferenced before).
TEST_F(Speciality, DeleteKeyEraseAndTheStripsPruningAreOneUndoStep)
{
    auto b1 = addMember(0x200), c = addMember(0x2000);
    select({b1, c});
    strip->list()->items.back()->selected = true;  // 全部
    strip->onCategoriesChosen();
    main->runCommand = [&](const std::string& keyword) {
        ASSERT_EQ(keyword, "erase");
        BaseObject* plain = c.get();
        plain->setRemoved(true, true, false);
        CreateUndo2::create(c, [plain] { plain->setRemoved(false, true, false); },
                            [plain] { plain->setRemoved(true, true, false); }, true);
    };
    main->eraseSelection();
    EXPECT_TRUE(c->isRemoved());
    EXPECT_EQ(strip->heldObjects().size(), 1u);
    ASSERT_EQ(undo.activeRecords().size(), 1u);
    graphics.workPhase = 3;
    undo.undo();
    EXPECT_FALSE(c->isRemoved());
    EXPECT_EQ(strip->heldObjects().size(), 2u);
    main->runCommand = nullptr;
}

}  // namespace
}  // namespace zel
