// The speciality strip on the null renderer: category rows with their counts for a selection,
// the switches' filter, choosing a row, the phase rule of 2D walls and the pruning after an
// erase with its undo.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_Speciality.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "wall/Wall2D.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;
using mainwindowtest::Member;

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

}  // namespace
}  // namespace zel
