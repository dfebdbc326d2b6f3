// The beam page's installation-order button of the main menu: it orders the beams of the shown
// floor and reports in the console, only while the beam page is visible, and does nothing when no
// floor is shown.
#include <gtest/gtest.h>

#include "GuiTestFixture.h"
#include "RecordingConsole.h"
#include "beam/Beam2.h"
#include "beam/BeamInstallOrder.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"

namespace zel {
namespace {

class MainMenuBeamOrder : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        // a hidden floor first, then the shown one holding one precast beam
        hidden = objects.currentBuilding().addFloor(1);
        shown = objects.currentBuilding().addFloor(1);
        hidden->displayFlags &= ~BaseObject::kDrawable;
        for (const auto& floor : {hidden, shown}) {
            auto beam = makeObject<Beam2>();
            beam->setDetailFlag(1);
            floor->addChild(beam);
            (floor == hidden ? hiddenBeam : shownBeam) = beam.get();
        }
    }

    void clickOrder(CEGUI::Window* button)
    {
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args);
    }

    ObjectManager objects;
    std::shared_ptr<FloorLayer> hidden, shown;
    Beam2* hiddenBeam = nullptr;
    Beam2* shownBeam = nullptr;
    ::testsupport::RecordingConsole console;
};

TEST_F(MainMenuBeamOrder, OrdersTheShownFloorWhileTheBeamPageIsVisible)
{
    ToolBarManager bars;
    bars.loadPages();
    ToolBar_Function menu;
    CEGUI::Window* button = bars.findWindow("beam/mBtAutoLiftOrder");
    ASSERT_NE(button, nullptr);
    CEGUI::Window* page = button->getParent();
    ASSERT_NE(page, nullptr);
    // The beam page is not shown: the click is not the beam page's.
    page->setVisible(false);
    clickOrder(button);
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(shownBeam->installOrder[0], 0);
    page->setVisible(true);
    clickOrder(button);
    EXPECT_EQ(shownBeam->installOrder[0], 4);  // number 0 of a floor of one precast beam
    EXPECT_EQ(hiddenBeam->installOrder[0], 0);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, BeamInstallOrder::reportText(1, {1, 0}));
    EXPECT_FALSE(button->isActive());
}

TEST_F(MainMenuBeamOrder, NothingWithoutAShownFloor)
{
    shown->displayFlags &= ~BaseObject::kVisible;
    EXPECT_FALSE(ToolBar_Function::orderShownFloorBeams(objects));
    EXPECT_TRUE(console.lines.empty());
    // a removed floor is not shown either
    shown->displayFlags |= BaseObject::kVisible;
    shown->stateFlags |= BaseObject::kRemoved;
    EXPECT_FALSE(ToolBar_Function::orderShownFloorBeams(objects));
    EXPECT_EQ(shownBeam->installOrder[0], 0);
    shown->stateFlags &= ~BaseObject::kRemoved;
    EXPECT_TRUE(ToolBar_Function::orderShownFloorBeams(objects));
    EXPECT_EQ(shownBeam->installOrder[0], 4);
    EXPECT_EQ(console.lines.size(), 1u);
}

}  // namespace
}  // namespace zel
