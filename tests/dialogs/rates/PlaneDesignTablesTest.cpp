// The calculator chooser without a display: its region tree, which panels a selected table puts
// into the list, and the calculators' choices kept through a project save and open.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "RateFixture.h"
#include "dialogs/GUI_PlanDesign_Ningbo.h"
#include "dialogs/GUI_PlaneDesignTables.h"
#include "dialogs/GUI_PlaneDesign_ShangHai.h"
#include "dialogs/GUI_PlaneDesign_ZJ.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {
namespace {

class PlaneDesignTables : public ratetest::RateFixture {
protected:
    void SetUp() override
    {
        RateFixture::SetUp();
        tables = std::make_unique<GUI_PlaneDesignTables>();
        ASSERT_NE(tables->rootWindow(), nullptr);
        mRoot->addChild(tables->rootWindow());
        tables->setVisible(true);
    }
    void TearDown() override
    {
        tables.reset();
        // The tree rows the dialog made wait in the tree view's pools, as the main window frees them.
        TreeView_Container::releaseWindowPools();
        RateFixture::TearDown();
    }
    TreeView_Item* item(size_t top, int child = -1) const
    {
        TreeView_Item* t = tables->regionTree()->items[top].get();
        return child < 0 ? t : t->children[size_t(child)].get();
    }
    void choose(TreeView_Item* it) { tables->regionTree()->clickItem(it, true, &tables->regionTree()->items); }
    size_t listed() const { return tables->tableList()->content->getChildCount(); }

    std::unique_ptr<GUI_PlaneDesignTables> tables;
};

TEST_F(PlaneDesignTables, RegionTreeAndTitles)
{
    EXPECT_EQ(tables->caption, "方案编辑");
    EXPECT_EQ(tables->windowTitle, "方案编辑");
    ASSERT_EQ(tables->regionTree()->items.size(), 3u);
    struct Row {
        size_t top;
        int child;
        const char* text;
        int64_t id;
    } rows[] = {{0, -1, "浙江", 1}, {1, -1, "宁波", 2}, {1, 0, "装配率", 3}, {1, 1, "预制率", 4},
                {2, -1, "上海", 5}, {2, 0, "修正系数表", 6}, {2, 1, "权重系数表", 7}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(item(r.top, r.child)->text, r.text);
        EXPECT_EQ(item(r.top, r.child)->userData, r.id);
        EXPECT_EQ(item(r.top, r.child)->textColour, 0xFF000000u);
        EXPECT_FALSE(item(r.top, r.child)->selected);
    }
    EXPECT_EQ(listed(), 0u);
}

TEST_F(PlaneDesignTables, ChosenTableFillsTheList)
{
    choose(item(0));
    ASSERT_EQ(listed(), 1u);
    EXPECT_EQ(tables->tableList()->content->getChildAtIdx(0), tables->zhejiangTable()->rootWindow());
    // The Shanghai correction tables, three panels, then the weight table alone.
    GUI_PlaneDesign_ShangHai& sh = *tables->shanghaiTable();
    choose(item(2, 0));
    ASSERT_EQ(listed(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tables->tableList()->content->getChildAtIdx(size_t(i)), sh.correctionTable(i));
    choose(item(2, 1));
    ASSERT_EQ(listed(), 1u);
    EXPECT_EQ(tables->tableList()->content->getChildAtIdx(0), sh.weightTable());
    // A region without a table of its own empties the list.
    choose(item(1));
    EXPECT_EQ(listed(), 0u);
    choose(item(0));
    EXPECT_EQ(listed(), 1u);
    // Hidden, or while updating: the list stays as it is.
    tables->setVisible(false);
    choose(item(2));
    tables->setVisible(true);
    EXPECT_EQ(listed(), 1u);
    {
        restoreUpdatingFlag scope(tables->updating);
        choose(item(2));
    }
    EXPECT_EQ(listed(), 1u);
}

// The Ningbo tables: the coefficient window first, then the chosen form; switching forms keeps
// the coefficient window and its values.
TEST_F(PlaneDesignTables, NingboTablesShareTheCoefficientWindow)
{
    GUI_PlanDesign_Ningbo& nb = *tables->ningboTable();
    CEGUI::Window* content = tables->tableList()->content;
    choose(item(1, 0));
    ASSERT_EQ(listed(), 2u);
    EXPECT_EQ(content->getChildAtIdx(0), nb.coefficientForm());
    EXPECT_EQ(content->getChildAtIdx(1), nb.assemblyForm());
    EXPECT_EQ(nb.rootWindow(), nb.assemblyForm());
    nb.coefficientWindow("Editbox")->setText("123");
    choose(item(1, 1));
    ASSERT_EQ(listed(), 2u);
    EXPECT_EQ(content->getChildAtIdx(0), nb.coefficientForm());
    EXPECT_EQ(content->getChildAtIdx(1), nb.prefabForm());
    EXPECT_EQ(nb.rootWindow(), nb.prefabForm());
    EXPECT_EQ(std::string(nb.coefficientWindow("Editbox")->getText().c_str()), "123");
    EXPECT_TRUE(nb.prefabForm()->isVisible());
    choose(item(1));
    EXPECT_EQ(listed(), 0u);
}

// Ningbo ticks and texts through a project save and open: restored once the opened project is
// whole, and scored from the walls that were read.
TEST_F(PlaneDesignTables, NingboChoicesSurviveSaveAndOpen)
{
    FloorLayer& f = addFloor(3.0f);
    wall(f, 0, 4, 0, true);
    wall(f, 0, 1, 10, false);
    GUI_PlanDesign_Ningbo& nb = *tables->ningboTable();
    setToggleSelected(nb.toggle(GUI_PlanDesign_Ningbo::kWall0), true);
    setToggleSelected(nb.toggle(GUI_PlanDesign_Ningbo::kStairs), true);
    nb.itemBox(GUI_PlanDesign_Ningbo::kStairs)->setText("3");
    nb.stairTotalBox()->setText("4");
    setToggleSelected(nb.countToggle(), true);
    nb.countBox()->setText("7");
    nb.coefficientWindow("Editbox")->setText("55");
    EXPECT_EQ(std::string(nb.rowScoreLabel(GUI_PlanDesign_Ningbo::kWall0)->getText().c_str()), "5.0");
    ArchiveWriter w;
    objects->save(w, 0);
    EXPECT_TRUE(objects->ningboRecord.pairTicks[1]);
    EXPECT_EQ(objects->ningboRecord.referenceArea, "55");

    // Other choices meanwhile, and the model emptied as an open does.
    setToggleSelected(nb.toggle(GUI_PlanDesign_Ningbo::kWall0), false);
    setToggleSelected(nb.countToggle(), false);
    nb.coefficientWindow("Editbox")->setText("1");
    objects->ningboRecord = {};
    objects->clear();
    objects->reset();
    Loader l(w.bytes());
    ASSERT_TRUE(objects->load(l, kArchiveVersion, false));
    EXPECT_FALSE(isToggleSelected(nb.toggle(GUI_PlanDesign_Ningbo::kWall0)));
    objects->applyRateCalculatorRecords();
    EXPECT_TRUE(isToggleSelected(nb.toggle(GUI_PlanDesign_Ningbo::kWall0)));
    EXPECT_EQ(std::string(nb.itemLabel(GUI_PlanDesign_Ningbo::kWall0)->getText().c_str()), "10.000/12.500=0.800");
    EXPECT_EQ(std::string(nb.rowScoreLabel(GUI_PlanDesign_Ningbo::kWall0)->getText().c_str()), "5.0");
    EXPECT_EQ(std::string(nb.itemLabel(GUI_PlanDesign_Ningbo::kStairs)->getText().c_str()), "0.750000");
    EXPECT_TRUE(isToggleSelected(nb.countToggle()));
    EXPECT_EQ(std::string(nb.countLabel()->getText().c_str()), "4");
    EXPECT_EQ(std::string(nb.coefficientWindow("Editbox")->getText().c_str()), "55");
}

// The check states go into the object manager's record on save and come back, scored from the
// model that was read, once the opened project is whole.
TEST_F(PlaneDesignTables, ChoicesSurviveSaveAndOpen)
{
    FloorLayer& f = addFloor(3.0f);  // H - h = 2.5
    wall(f, 0, 4, 0, true);
    wall(f, 0, 1, 10, false);
    GUI_PlaneDesign_ZJ& zj = *tables->zhejiangTable();
    setToggleSelected(zj.item(4).toggle, true);
    setToggleSelected(zj.item(12).toggle, true);
    GUI_PlaneDesign_ShangHai& sh = *tables->shanghaiTable();
    setToggleSelected(sh.methodButton(1), true);
    sh.correctionBox(2)->setText("1.25");
    EXPECT_EQ(std::string(zj.item(4).ratioLabel->getText().c_str()), "10.000/12.500=0.800");
    ArchiveWriter w;
    objects->save(w, 0);
    EXPECT_TRUE(objects->zhejiangRecord.items[4]);
    EXPECT_TRUE(objects->zhejiangRecord.items[12]);

    // Another model in the running program: the opened project's walls must decide the score.
    setToggleSelected(zj.item(4).toggle, false);
    setToggleSelected(zj.item(12).toggle, false);
    setToggleSelected(sh.methodButton(1), false);
    sh.correctionBox(2)->setText("");
    objects->zhejiangRecord = {};
    objects->shanghaiRecord = {};
    objects->clear();
    objects->reset();
    Loader l(w.bytes());
    ASSERT_TRUE(objects->load(l, kArchiveVersion, false));
    // Read, but not yet in the widgets: the floors come after the record.
    EXPECT_TRUE(objects->zhejiangRecord.items[4]);
    EXPECT_FALSE(isToggleSelected(zj.item(4).toggle));
    ASSERT_TRUE(objects->applyRateCalculatorRecords);
    objects->applyRateCalculatorRecords();
    EXPECT_TRUE(isToggleSelected(zj.item(4).toggle));
    EXPECT_TRUE(isToggleSelected(zj.item(12).toggle));
    EXPECT_EQ(std::string(zj.item(4).ratioLabel->getText().c_str()), "10.000/12.500=0.800");
    EXPECT_EQ(std::string(zj.item(4).scoreLabel->getText().c_str()), "5.00");
    EXPECT_TRUE(isToggleSelected(sh.methodButton(1)));
    EXPECT_EQ(std::string(sh.correctionBox(2)->getText().c_str()), "1.25");
}

// A file of version 154 holds no calculator records: the choices made since stay.
TEST_F(PlaneDesignTables, OldFileLeavesTheChoices)
{
    GUI_PlaneDesign_ZJ& zj = *tables->zhejiangTable();
    ArchiveWriter w;
    objects->save(w, 0);
    setToggleSelected(zj.item(2).toggle, true);
    objects->clear();
    objects->reset();
    Loader l(w.bytes());
    objects->load(l, 154, false);  // the rest of these bytes need not read at 154
    objects->applyRateCalculatorRecords();
    EXPECT_TRUE(isToggleSelected(zj.item(2).toggle));
}

TEST_F(PlaneDesignTables, HooksLeaveWithTheWindow)
{
    EXPECT_TRUE(objects->collectRateCalculatorRecords);
    tables.reset();
    EXPECT_FALSE(objects->collectRateCalculatorRecords);
    EXPECT_FALSE(objects->applyRateCalculatorRecords);
}

}  // namespace
}  // namespace zel
