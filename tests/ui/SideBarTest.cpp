// The side bar on the null renderer with its own layout: snapping and ortho switches change the
// capture mask and echo into the console's input line; the buttons stack in columns.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ui/GUI_Console.h"
#include "ui/SideBarManager.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class SideBar : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines after it dereference main.
        MainWindowFixture::SetUp();
        // Commands are recorded instead of run, so a test can compare the words a button sends.
        main->runCommand = [this](const std::string& text) { sent.push_back(text); };
        bar = main->sideBar;
    }
    // The cast is unchecked: name has to be a toggle button of the layout.
    CEGUI::ToggleButton* toggle(const char* name) { return static_cast<CEGUI::ToggleButton*>(bar->child(name)); }

    std::vector<std::string> sent;
    SideBarManager* bar = nullptr;
};

TEST_F(SideBar, EveryChildIsInTheLayout)
{
    ASSERT_NE(bar, nullptr);
    for (const char* name : SideBarManager::kChildren)
        EXPECT_NE(bar->child(name), nullptr) << name;
}

TEST_F(SideBar, SnapKindsSurviveSnappingOffAndOn)
{
    toggle("CatchPointMiddle")->setSelected(true);
    // Switching snapping off both clears and disables the kind, yet its earlier choice has to be
    // remembered, since switching on again brings it back ticked.
    toggle("CatchPointOnOff")->setSelected(false);
    EXPECT_FALSE(toggle("CatchPointMiddle")->isSelected());
    EXPECT_TRUE(toggle("CatchPointMiddle")->isDisabled());
    toggle("CatchPointOnOff")->setSelected(true);
    EXPECT_TRUE(toggle("CatchPointMiddle")->isSelected());
    EXPECT_FALSE(toggle("CatchPointMiddle")->isDisabled());
}

TEST_F(SideBar, OrthoModesAndTheirEcho)
{
    struct Step {
        const char* name;
        bool on;
        bool world, custom;
        const char* echo;
    };
    // The steps build on each other. The second turns the custom mode on while the world mode is
    // still on from the first, so world = false there shows that the two modes exclude each other.
    const Step steps[] = {
        {"OrthLimtCur", true, true, false, "  < 世界坐标正交 ： 开 >  "},
        {"OrthLimtCurCustom", true, false, true, "  < 用户视角正交 ： 开 >  "},
        {"OrthLimtCurCustom", false, false, false, "  < 用户视角正交 ： 关 >  "},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        toggle(s.name)->setSelected(s.on);
        EXPECT_EQ(toggle("OrthLimtCur")->isSelected(), s.world);
        EXPECT_EQ(toggle("OrthLimtCurCustom")->isSelected(), s.custom);
        EXPECT_NE(console.inputText().find(s.echo), std::string::npos) << console.inputText();
    }
    // Ortho already on: no echo.
    bar->setOrtho(true);
    // Taken after the first setOrtho(true), which may itself echo because the last step left both
    // modes off.
    const std::string before = console.inputText();
    bar->setOrtho(true);
    EXPECT_EQ(console.inputText(), before);
}

TEST_F(SideBar, ButtonsSendTheirCommands)
{
    for (const auto& [name, word] : std::vector<std::pair<const char*, const char*>>{
             {"undo", "undo"}, {"merge", "merge"}, {"subline", "line"}, {"format", "format"}}) {
        sent.clear();
        CEGUI::WindowEventArgs args(bar->child(name));
        bar->child(name)->fireEvent(CEGUI::PushButton::EventClicked, args);
        EXPECT_EQ(sent, std::vector<std::string>{word}) << name;
    }
}

TEST_F(SideBar, TwelveChildrenOf33PixelsStackInColumns)
{
    CEGUI::Window* area = main->viewArea[0];
    // A height of 200 fixes the column length: the sixth button starts at 5 x 33 = 165 and ends at
    // 198, while a seventh would end at 231 and so starts a new column at 0.
    area->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 400), CEGUI::UDim(0, 200)));
    bar->layoutButtons();
    // Column step: the button width plus 2, rounded down. The second column lies one step further
    // left, hence the negative x offset.
    const float c = std::floor(bar->child("OrthLimtCur")->getPixelSize().d_width + 2);
    EXPECT_EQ(bar->child("OrthLimtCur")->getYPosition().d_offset, 0);
    EXPECT_EQ(bar->child("CatchPointMiddle")->getYPosition().d_offset, 165);
    EXPECT_EQ(bar->child("CatchPointIntersect")->getYPosition().d_offset, 0);
    EXPECT_EQ(bar->child("CatchPointIntersect")->getXPosition().d_offset, -1 - c);
}

}  // namespace
}  // namespace zel
