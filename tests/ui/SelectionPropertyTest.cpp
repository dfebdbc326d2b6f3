// The selection property panel on the null renderer: the flags it reads off a selection and the
// panels it then shows in phase 2 (member settings with their tool-bar tab, slab splitting) and
// phase 4 (plane design).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <vector>

#include "MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_PlateSplit.h"
#include "dialogs/GUI_PrefebProperty.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_Speciality.h"
#include "ui/ToolBarManager.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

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
    // Other phases hide the panel.
    graphics.workPhase = 1;
    panel->setVisible(true);
    EXPECT_FALSE(panel->visible);
}

}  // namespace
}  // namespace zel
