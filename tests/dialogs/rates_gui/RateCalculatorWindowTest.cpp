// The rate calculators in the running program under a virtual X server: a building with 2D walls,
// the ribbon's "方案编辑" opens the chooser in work phase 4 by a click of the pointer, "浙江" shows
// the Zhejiang calculator, a tick scores the enclosure walls of the model and "calculate" gives
// the total; the tick is saved with the project and, after opening it again, restored with the
// score of the loaded model.
// The Ningbo forms likewise: "宁波" → "装配率", a vertical-member and a wall tick scored, "计算总分"
// gives the total; "预制率", a member kind ticked gives the precast volume share; both kept with
// the project and scored again after it is opened.
// Screenshots rates_*.png lie in the working folder. Run under
// xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <map>
#include <string>

#include "../../app/gui/InProcessWindow.h"
#include "../rates/RateBuilding.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_PlanDesign_Ningbo.h"
#include "dialogs/GUI_PlaneDesignTables.h"
#include "dialogs/GUI_PlaneDesign_ShangHai.h"
#include "dialogs/GUI_PlaneDesign_ZJ.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/Widget_AutoScroll.h"
#include "wall/Wall2D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class RateCalculatorWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        apptest::InProcessWindowTest::SetUp();
    }

    void click(const std::string& xId, const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    // A floor of storey height 3 (beam height 0.5 of the project): kind-0 walls of 4 m
    // (prefabricated) and 1 m.
    void buildWalls()
    {
        ObjectManager& objects = ObjectManager::getSingleton();
        objects.defaultBeamHeight = 0.5f;
        FloorLayer& f = *objects.currentBuilding().addFloor(1);
        f.storeyHeight = 3.0f;
        ratetest::addWall(f, 0, 4, 0, true);
        ratetest::addWall(f, 0, 1, 2, false);
    }
    std::string text(const CEGUI::Window* w) const { return w ? std::string(w->getText().c_str()) : "<none>"; }

    // A new project with the walls, the main window's X window, then the chooser from the ribbon.
    void startAndOpenChooser()
    {
        frames(5);
        system->startNewProject();
        buildWalls();
        frames(10);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        ASSERT_NO_FATAL_FAILURE(openChooserFromTheRibbon());
    }
    void openChooserFromTheRibbon()
    {
        GUI_Main& main = GUI_Main::getSingleton();
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* functionPage = ribbon->findWindow("function");
        ASSERT_NE(functionPage, nullptr);
        CEGUI::Window* functionTab = nullptr;
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == functionPage)
                functionTab = tab;
        ASSERT_NE(functionTab, nullptr);
        click(mainX, functionTab);
        ASSERT_TRUE(framesUntil([&] { return functionPage->isEffectiveVisible(); }));
        CEGUI::Window* button = main.mainMenu->control("function/planedesign");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(text(button), "方案编辑");
        click(mainX, button);
        ASSERT_TRUE(framesUntil([&] { return main.planeDesignTables->isVisible(); }, 20000))
            << consoleText() << " phase " << system->workPhase << " visible " << main.planeDesignTables->visible;
        EXPECT_EQ(system->workPhase, 4);
        chooserX = xWindow(GUI_PlaneDesignTables::kTitle);
        ASSERT_FALSE(chooserX.empty());
        frames(10);
    }
    void chooseZhejiang()
    {
        GUI_PlaneDesignTables& tables = *GUI_Main::getSingleton().planeDesignTables;
        TreeView_Item* zhejiang = tables.regionTree()->items[0].get();
        ASSERT_TRUE(framesUntil([&] { return zhejiang->rowWindows && zhejiang->rowWindows->frame; }));
        click(chooserX, zhejiang->rowWindows->frame);
        ASSERT_TRUE(framesUntil([&] { return tables.zhejiangTable()->rootWindow()->isEffectiveVisible(); }));
        frames(5);
    }

    // A table under a region of the tree, by a click on its row.
    void chooseTable(size_t region, size_t table, CEGUI::Window* shown)
    {
        GUI_PlaneDesignTables& tables = *GUI_Main::getSingleton().planeDesignTables;
        tables.regionTree()->items[region]->setExpanded(true, false);
        TreeView_Item* item = tables.regionTree()->items[region]->children[table].get();
        ASSERT_TRUE(framesUntil([&] { return item->rowWindows && item->rowWindows->frame; }, 10000));
        click(chooserX, item->rowWindows->frame);
        ASSERT_TRUE(framesUntil([&] { return shown->isEffectiveVisible(); }, 10000));
        frames(5);
    }
    // The list scrolled to its end, as by dragging its bar down.
    void scrollListToEnd()
    {
        Widget_AutoScroll* list = GUI_Main::getSingleton().planeDesignTables->tableList();
        auto* bar = dynamic_cast<CEGUI::Scrollbar*>(list->scrollbar);
        ASSERT_NE(bar, nullptr);
        bar->setScrollPosition(bar->getDocumentSize());
        frames(5);
    }

    fs::path previous;
    fs::path project = start.path() / "rates.kvtx";
    std::string mainX, chooserX;
};

TEST_F(RateCalculatorWindow, ZhejiangTickIsScoredSavedAndRestored)
{
    ASSERT_NO_FATAL_FAILURE(startAndOpenChooser());
    ASSERT_NO_FATAL_FAILURE(chooseZhejiang());
    GUI_PlaneDesign_ZJ& zj = *GUI_Main::getSingleton().planeDesignTables->zhejiangTable();

    const ScoreItem& enclosure = zj.item(4);
    click(chooserX, enclosure.toggle);
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(enclosure.toggle); }));
    EXPECT_EQ(text(enclosure.ratioLabel), "10.000/12.500=0.800");
    EXPECT_EQ(text(enclosure.scoreLabel), "5.00");
    zj.totalLabel()->setText("");
    click(chooserX, zj.calculateButton());

    EXPECT_TRUE(framesUntil([&] { return text(zj.totalLabel()) == "5.00"; }, 10000)) << text(zj.totalLabel());
    shoot("rates_zhejiang.png");

    ASSERT_TRUE(system->writeProject(project.string(), true, 0)) << consoleText();
    // A new project and the saved one opened again; the main window may build its dialogs anew.
    system->startNewProject();
    frames(10);
    auto calculator = [] { return GUI_Main::getSingleton().planeDesignTables->zhejiangTable(); };
    setToggleSelected(calculator()->item(4).toggle, false);
    ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(calculator()->item(4).toggle); }, 30000));
    EXPECT_EQ(text(calculator()->item(4).ratioLabel), "10.000/12.500=0.800");
    EXPECT_EQ(text(calculator()->item(4).scoreLabel), "5.00");
    EXPECT_EQ(text(calculator()->totalLabel()), "5.00");
}

// The Shanghai weight table with its Chinese captions: a weight chosen under the weighted method
// whose caption holds no number makes the wall row "—" (looked at in rates_shanghai.png).
TEST_F(RateCalculatorWindow, ShanghaiWeightTableShowsMissingNumbers)
{
    ASSERT_NO_FATAL_FAILURE(startAndOpenChooser());
    GUI_PlaneDesignTables& tables = *GUI_Main::getSingleton().planeDesignTables;
    TreeView_Item* weights = tables.regionTree()->items[2]->children[1].get();
    tables.regionTree()->items[2]->setExpanded(true, false);
    ASSERT_TRUE(framesUntil([&] { return weights->rowWindows && weights->rowWindows->frame; }, 10000));
    click(chooserX, weights->rowWindows->frame);
    GUI_PlaneDesign_ShangHai& sh = *tables.shanghaiTable();
    ASSERT_TRUE(framesUntil([&] { return sh.weightTable()->isEffectiveVisible(); }, 10000));
    click(chooserX, sh.methodButton(1));
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(sh.methodButton(1)); }, 10000));
    CEGUI::Window* weight = sh.toggles()[GUI_PlaneDesign_ShangHai::kWeightRows[0].first];
    click(chooserX, weight);
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(weight); }, 10000));
    EXPECT_EQ(text(sh.resultLabel(0)), "—");
    EXPECT_EQ(text(sh.totalLabel()), "—");
    EXPECT_TRUE(consoleHas("上海预制率计算表缺少系数数据：权重系数表")) << consoleText();
    shoot("rates_shanghai.png");
}

TEST_F(RateCalculatorWindow, NingboFormsAreScoredSavedAndRestored)
{
    ASSERT_NO_FATAL_FAILURE(startAndOpenChooser());
    auto calculator = [] { return GUI_Main::getSingleton().planeDesignTables->ningboTable(); };
    GUI_PlanDesign_Ningbo* nb = calculator();
    ASSERT_NE(nb, nullptr);
    ASSERT_NO_FATAL_FAILURE(chooseTable(1, 0, nb->assemblyForm()));
    EXPECT_TRUE(nb->coefficientForm()->isEffectiveVisible());
    // Coefficients A 0.5 and B 0.5 on 10 m²: 2.5 m³ against the prefabricated wall's 2.5 m³.
    nb->coefficientWindow("StaticImage2/Editbox")->setText("0.5");
    nb->coefficientWindow("StaticImage4/Editbox")->setText("0.5");
    nb->coefficientWindow("Editbox")->setText("10");
    using NB = GUI_PlanDesign_Ningbo;
    click(chooserX, nb->toggle(NB::kVerticalPrefab));
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(nb->toggle(NB::kVerticalPrefab)); }, 10000));
    EXPECT_EQ(text(nb->itemLabel(NB::kVerticalPrefab)), "2.500/2.500=1.000");
    EXPECT_EQ(text(nb->rowScoreLabel(NB::kVerticalPrefab)), "30.0");
    click(chooserX, nb->toggle(NB::kWall0));
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(nb->toggle(NB::kWall0)); }, 10000));
    EXPECT_EQ(text(nb->itemLabel(NB::kWall0)), "10.000/12.500=0.800");
    EXPECT_EQ(text(nb->rowScoreLabel(NB::kWall0)), "5.0");
    shoot("rates_ningbo_assembly.png");
    ASSERT_NO_FATAL_FAILURE(scrollListToEnd());
    click(chooserX, nb->assemblyTotalButton());
    EXPECT_TRUE(framesUntil([&] { return text(nb->assemblyTotalLabel()) == "35.0"; }, 10000))
        << text(nb->assemblyTotalLabel());
    shoot("rates_ningbo_assembly_total.png");

    // The prefabrication-rate form: the kind-0 walls counted, 2.5 of 5 + 2.5 m³.
    ASSERT_NO_FATAL_FAILURE(chooseTable(1, 1, nb->prefabForm()));
    EXPECT_EQ(text(nb->coefficientWindow("Editbox")), "10");
    click(chooserX, nb->kindToggle(7));
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(nb->kindToggle(7)); }, 10000));
    EXPECT_EQ(text(nb->volumeRateText()), "2.500/7.500=0.333");
    EXPECT_EQ(text(nb->volumeRateLabel()), "33.3");
    click(chooserX, nb->structureOption(0));
    ASSERT_TRUE(framesUntil([&] { return text(nb->structureLabel()) == "6"; }, 10000));
    click(chooserX, nb->prefabTotalButton());
    EXPECT_TRUE(framesUntil([&] { return text(nb->prefabTotalLabel()) == "39.3"; }, 10000))
        << text(nb->prefabTotalLabel());
    shoot("rates_ningbo_prefab.png");

    ASSERT_TRUE(system->writeProject(project.string(), true, 0)) << consoleText();
    system->startNewProject();
    frames(10);
    for (NB::Item i : {NB::kVerticalPrefab, NB::kWall0})
        setToggleSelected(calculator()->toggle(i), false);
    setToggleSelected(calculator()->kindToggle(7), false);
    calculator()->coefficientWindow("Editbox")->setText("");
    // The coefficient boxes are no part of the project: typed again, as the user would.
    calculator()->coefficientWindow("StaticImage2/Editbox")->setText("0.5");
    calculator()->coefficientWindow("StaticImage4/Editbox")->setText("0.5");
    ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return isToggleSelected(calculator()->toggle(NB::kWall0)); }, 30000));
    nb = calculator();
    EXPECT_TRUE(isToggleSelected(nb->toggle(NB::kVerticalPrefab)));
    EXPECT_EQ(text(nb->coefficientWindow("Editbox")), "10");
    EXPECT_EQ(text(nb->itemLabel(NB::kVerticalPrefab)), "2.500/2.500=1.000");
    EXPECT_EQ(text(nb->itemLabel(NB::kWall0)), "10.000/12.500=0.800");
    EXPECT_EQ(text(nb->assemblyTotalLabel()), "35.0");
    EXPECT_TRUE(isToggleSelected(nb->kindToggle(7)));
    EXPECT_EQ(text(nb->volumeRateLabel()), "33.3");
    EXPECT_EQ(text(nb->prefabTotalLabel()), "39.3");
    // The chooser again, with the restored prefabrication-rate form.
    ASSERT_NO_FATAL_FAILURE(openChooserFromTheRibbon());
    ASSERT_NO_FATAL_FAILURE(chooseTable(1, 1, nb->prefabForm()));
    EXPECT_EQ(text(nb->prefabTotalLabel()), "39.3");
    shoot("rates_ningbo_reopened.png");
}

}  // namespace
}  // namespace zel
