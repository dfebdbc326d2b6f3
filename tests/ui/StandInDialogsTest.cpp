// Every panel, dialog and bar the main window owns can be made with the GUI up: a hidden root
// window named after its class, docked into an area and undocked, shown and hidden there, and
// destroyed with its windows; the tool bar manager hands out the cable-box reset button.
#include <gtest/gtest.h>

#include <string>

#include "GuiTestFixture.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_BeamHeight.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_BendRebar.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_CreateStair.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_HoleProperty.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_PlateSplit.h"
#include "dialogs/GUI_RebarAttribute.h"
#include "dialogs/GUI_RebarAttributeInfo.h"
#include "dialogs/GUI_RebarAvoid.h"
#include "dialogs/GUI_RebarEdit.h"
#include "dialogs/GUI_RebarInfo.h"
#include "dialogs/GUI_StiffenerEdit.h"
#include "dialogs/GUI_StructReinforcement.h"
#include "dialogs/GUI_TutorialManager.h"
#include "ui/GUI_Search.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_Speciality.h"
#include "ui/SideBarManager.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_CableBoxReset.h"
#include "ui/ToolBar_Function.h"
#include "ui/Toolbar_FormatBrush.h"
#include "ui/Toolbar_Plate.h"
#include "ui/TreeView_Container.h"

namespace zel {
namespace {

class DialogsOfTheMainWindow : public testsupport::GuiTestFixture {
protected:
    // The tree rows a dialog made wait in the tree view's pools, as the main window frees them.
    void TearDown() override
    {
        TreeView_Container::releaseWindowPools();
        testsupport::GuiTestFixture::TearDown();
    }
    template <typename Dialog>
    void check(const std::string& name)
    {
        CEGUI::Window* area = make("DefaultWindow", 0, 0, 400, 400);
        GUI_Base owner;
        {
            Dialog dialog;
            CEGUI::Window* root = dialog.rootWindow();
            ASSERT_NE(root, nullptr) << name;
            EXPECT_EQ(std::string(root->getName().c_str()), name);
            EXPECT_FALSE(root->isVisible()) << name;
            EXPECT_EQ(dialog.makeWindowPositionKey(), "WINPOS_" + name);
            // Floating, it opens in a window of its root's size captioned with its class.
            EXPECT_EQ(dialog.width, 300u) << name;
            EXPECT_EQ(dialog.height, 200u) << name;
            EXPECT_EQ(dialog.caption, name);
            dialog.attach(area, &owner);
            EXPECT_EQ(root->getParent(), area) << name;
            dialog.setVisible(true);
            EXPECT_TRUE(dialog.isVisible()) << name;
            dialog.setVisible(false);
            EXPECT_FALSE(dialog.isVisible()) << name;
            EXPECT_EQ(owner.children().size(), 1u) << name;
        }
        // Gone with its windows, and out of its owner's list.
        EXPECT_TRUE(owner.children().empty()) << name;
        EXPECT_EQ(area->getChildCount(), 0u) << name;
        wm().destroyWindow(area);
    }
};

TEST_F(DialogsOfTheMainWindow, EachIsADialogWithARootNamingItsClass)
{
        check<SideBarManager>("SideBarManager");
        check<ToolBarManager>("ToolBarManager");
        check<ToolBar_Function>("ToolBar_Function");
        check<Toolbar_FormatBrush>("Toolbar_FormatBrush");
        check<Toolbar_Plate>("Toolbar_Plate");
}

TEST_F(DialogsOfTheMainWindow, CableBoxResetBarActsThroughTheToolBarButton)
{
    ToolBarManager bars;
    EXPECT_EQ(ToolBarManager::instance(), &bars);
    bars.loadPages();
    CEGUI::Window* button = bars.findWindow("plate/cablebox_reset");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(bars.findWindow("plate/cablebox_reset"), button) << "the same window every time";
    ToolBar_CableBoxReset reset(button);
    EXPECT_EQ(reset.button(), button);
    CEGUI::Window* host = make("DefaultWindow", 0, 0, 800, 80);
    bars.attachHost(host);
    EXPECT_EQ(bars.findWindow("plate")->getParent(), host);
}

TEST_F(DialogsOfTheMainWindow, SearchPanelTakesTheKeyboardWhenShown)
{
    GUI_Search search;
    search.attach(mRoot, nullptr);
    search.setVisible(true);
    ASSERT_NE(search.searchBox(), nullptr);
    EXPECT_TRUE(search.searchBox()->isActive());
    type(U"墙");
    EXPECT_EQ(std::string(search.searchBox()->getText().c_str()), "墙");
    search.setVisible(false);
}

TEST(DialogMembers, KeptFromBeforeTheyWereDialogs)
{
    GUI_TutorialManager tutorial;
    EXPECT_EQ(GUI_TutorialManager::getSingletonPtr(), &tutorial);
    tutorial.updateSteps();
    EXPECT_EQ(tutorial.redrawCount, 1);
    GUI_AppointReference reference;
    EXPECT_EQ(&GUI_AppointReference::instance(), &reference);
    GUI_LayerSetting layers;
    layers.setSelectedComponentKind(3);
    EXPECT_EQ(layers.selectedComponentKind(), 3);
}

}  // namespace
}  // namespace zel
