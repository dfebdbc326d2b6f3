// The ribbon on the null renderer with the program's own layouts: every path the menu binds
// exists, pages wrap at the host's width, a click on a shown page sends its keyword (a hidden
// page's click does nothing), display switches and the unsaved-changes question of "file/new".
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <functional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_SubWallSettingManager.h"
#include "foundation/Settings.h"
#include "os/MessageBox.h"
#include "os/OpenUrl.h"
#include "ui/GUI_LayerManager.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class Ribbon : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        main->runCommand = [this](const std::string& text) { sent.push_back(text); };
        bars = main->toolBarManager;
        menu = main->mainMenu;
    }

    void showPage(const char* page)
    {
        for (const auto& [tab, bar] : bars->tabButtons())
            if (bar == bars->findWindow(page))
                static_cast<CEGUI::ToggleButton*>(tab)->setSelected(true);
    }

    static void press(CEGUI::Window* button)
    {
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args);
    }

    std::vector<std::string> sent;
    ToolBarManager* bars = nullptr;
    ToolBar_Function* menu = nullptr;
};

TEST_F(Ribbon, EveryBoundPathIsInTheLayouts)
{
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->missingPaths().empty()) << menu->missingPaths().front();
    for (const auto& row : ToolBar_Function::table())
        EXPECT_NE(menu->control(row.path), nullptr) << row.path;
    for (const char* path : {"plate/cablebox_reset", "plate/splitBrush", "edit/format", "common/format"})
        EXPECT_NE(bars->findWindow(path), nullptr) << path;
    // A control inside a "GroupWin" box is found under the page name alone.
    CEGUI::Window* concrete = bars->findWindow("wall/mShow_Wall_Concrete");
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(bars->findWindow("wall/GroupWin_show/mShow_Wall_Concrete"), nullptr);
    EXPECT_EQ(concrete->getParent()->getParent(), bars->findWindow("wall"));
    EXPECT_EQ(bars->findWindow("wall/nothing"), nullptr);
    EXPECT_EQ(bars->pageBars().size(), ToolBarManager::kPageCount);
}

TEST_F(Ribbon, TypeTabsAndTheRememberedTab)
{
    bars->selectTypeTab(0x8000);
    EXPECT_EQ(bars->shownPage(), bars->findWindow("wall"));
    EXPECT_EQ(ToolBarManager::rememberedTab(), 9);
    bars->selectTypeTab(0x4);
    EXPECT_EQ(bars->shownPage(), bars->findWindow("file"));
    // The shared bars stand in the shown page.
    EXPECT_EQ(bars->findWindow("SharedWin_0")->getParent(), bars->findWindow("file"));
    // A rebuilt ribbon opens on the page chosen last.
    bars->selectTypeTab(0x200);
    main.reset();
    main = std::make_unique<GUI_Main>(root, &console);
    EXPECT_EQ(main->toolBarManager->shownPage(), main->toolBarManager->findWindow("beam"));
    ToolBarManager::rememberedTab() = 99;
    main.reset();
    main = std::make_unique<GUI_Main>(root, &console);
    EXPECT_EQ(main->toolBarManager->shownPage(), main->toolBarManager->findWindow("file"));
    EXPECT_EQ(ToolBarManager::rememberedTab(), 0);
}

// The main window is resized the way the program does it (target, display size, then the
// window's own layout): CEGUI caps every window at the display size, so a host wider than the
// display only comes with a wider display.
TEST_F(Ribbon, PagesWrapAtTheHostWidth)
{
    struct DisplayGuard {
        VORN::GuiSystem* gui;
        VORN::GuiWindow* window;
        ~DisplayGuard()
        {
            gui->resizeWindow(window, CEGUI::Sizef(1280, 720));
            gui->setDisplaySize(CEGUI::Sizef(1280, 720));
        }
    } guard{sGui, window};
    auto resize = [&](float width) {
        sGui->resizeWindow(window, CEGUI::Sizef(width, 720));
        sGui->setDisplaySize(CEGUI::Sizef(width, 720));
        main->layoutWindow(int(width), 720);
    };
    showPage("wall");
    CEGUI::Window* page = bars->findWindow("wall");
    const float H = ToolBarManager::rowHeight();
    ASSERT_EQ(H, 30);
    // The wall page from the left margin (4): twenty-one buttons end at x 1223, then the display
    // group (849 wide), the shared bars (402 and 124); the show-more button is 22 wide and must
    // fit behind the last control of a row.
    struct Case {
        float width;
        int rows;
        float showMoreX;  // of the last wrap; unused for one row
    };
    const Case cases[] = {
        {3000, 1, 0},     // everything fits
        {2618, 1, 0},     // the last control ends at 2596, show-more room included
        {2617, 2, 2472},  // one pixel short: the second shared bar wraps
        {1280, 3, 1255},  // the group wraps at 1129, the second shared bar at 1255
        {953, 4, 853},    // the first shared bar no longer fits behind the group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        ASSERT_FLOAT_EQ(bars->host()->getPixelSize().d_width, c.width);
        EXPECT_FLOAT_EQ(page->getPixelSize().d_height, c.rows * H + 1);
        EXPECT_EQ(bars->showMoreButton()->isVisible(), c.rows > 1);
        if (c.rows > 1) {
            EXPECT_EQ(bars->showMoreButton()->getParent(), page);
            EXPECT_FLOAT_EQ(bars->showMoreButton()->getXPosition().d_offset, c.showMoreX);
            EXPECT_FLOAT_EQ(bars->showMoreButton()->getYPosition().d_offset, 0);
        }
        // The host keeps one row under the tab strip; further rows hang below it.
        EXPECT_FLOAT_EQ(bars->host()->getPixelSize().d_height, H + bars->tabStrip()->getPixelSize().d_height);
    }
    // Hidden controls take no room.
    resize(3000);
    CEGUI::Window* first = bars->findWindow("wall/drawwall");
    CEGUI::Window* second = bars->findWindow("wall/addwalldoor");
    const float before = second->getXPosition().d_offset;
    first->setVisible(false);
    bars->relayout(nullptr);
    EXPECT_FLOAT_EQ(second->getXPosition().d_offset, before - first->getPixelSize().d_width);
    first->setVisible(true);
    // Unfolding puts the page on top; leaving the mode folds it.
    resize(1280);
    press(bars->showMoreButton());
    EXPECT_TRUE(bars->expanded());
    EXPECT_FALSE(bars->showMoreButton()->isVisible());
    bars->leaveMode();
    EXPECT_FALSE(bars->expanded());
    EXPECT_TRUE(bars->showMoreButton()->isVisible());
}

// Laying the ribbon out, unfolding and folding it move its windows in the z order; typed
// characters must still reach the console's command line through the main window's root.
TEST_F(Ribbon, TypedCharactersReachTheCommandLineWhateverTheRibbonDid)
{
    auto* line = dynamic_cast<CEGUI::Editbox*>(console.inputLine());
    ASSERT_NE(line, nullptr);
    main->setVisible(true);
    EXPECT_TRUE(main->rootWindow()->isActive()) << "showing the main window lays the ribbon out";
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"relayout", [&] { bars->relayout(nullptr); }},
        {"resize", [&] { main->layoutWindow(1280, 720); }},
        {"tab switch", [&] { showPage("wall"); }},
        {"unfold, leave mode", [&] {
             press(bars->showMoreButton());
             ASSERT_TRUE(bars->expanded());
             main->leaveMode();
         }},
        {"show again", [&] {
             main->setVisible(false);
             main->setVisible(true);
         }},
    };
    std::string typed;
    char next = 'a';
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The keyboard is back on the root, as after a finished command.
        line->deactivate();
        main->rootWindow()->activate();
        step.run();
        window->input().injectChar(char32_t(next));
        main->deliverQueuedCharacters();
        typed += next++;
        EXPECT_EQ(console.commandLine(), typed);
    }
    // A folded page is behind the view again.
    EXPECT_FALSE(bars->expanded());
    EXPECT_FALSE(bars->shownPage()->isAlwaysOnTop());
    EXPECT_FALSE(bars->host()->isAlwaysOnTop());
}

TEST_F(Ribbon, ClicksSendTheirKeywordOnlyFromTheShownPage)
{
    struct Case {
        const char* page;
        const char* path;
        const char* keyword;
    };
    const Case cases[] = {
        {"file", "file/undo", "undo"},          {"common", "common/subline", "line"},
        {"edit", "edit/distance", "dist"},      {"stair", "stair/stairshaft", "StairShaft"},
        {"function", "function/liftdir", "installdir"}, {"help", "help/hotkey", "edithotkey"},
        {"beam", "beam/add_break", "Beam_AddBreak"},    {"wall", "wall/mBtWall3D_AddDensityHoop", "Wall3D_AddDinesityHoop"},
        {"data", "data/positionmatch", "RevModelMatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        showPage(c.page);
        sent.clear();
        main->switchPhase(2);
        press(bars->findWindow(c.path));
        ASSERT_EQ(sent, std::vector<std::string>{c.keyword});
        // The same control while another page is shown does nothing.
        showPage(std::string(c.page) == "file" ? "help" : "file");
        sent.clear();
        press(bars->findWindow(c.path));
        EXPECT_TRUE(sent.empty());
    }
    // Dialogs open on their own pages.
    showPage("function");
    press(bars->findWindow("function/layermanager"));
    EXPECT_TRUE(main->layerManager->visible);
    showPage("beam");
    press(bars->findWindow("beam/beamresetid"));
    EXPECT_TRUE(main->createNameID->visible);
    EXPECT_EQ(main->createNameID->memberKind, 2);
    showPage("wall");
    press(bars->findWindow("wall/mBtWallSettingManager"));
    EXPECT_TRUE(main->subWallSettingManager->visible);
    EXPECT_EQ(main->subWallSettingManager->caption, "墙设置管理器");
}

TEST_F(Ribbon, ShowTogglesFlipTheirDisplayBitOnTheirPage)
{
    showPage("wall");
    auto* toggle = static_cast<CEGUI::ToggleButton*>(bars->findWindow("wall/mShow_Wall_Walking"));
    objects.viewFlags = 0;
    menu->syncToggles();
    toggle->setSelected(true);
    EXPECT_EQ(objects.viewFlags, uint64_t(1) << 41);
    toggle->setSelected(false);
    EXPECT_EQ(objects.viewFlags, 0u);
    // Toggles follow the model without firing.
    objects.viewFlags = uint64_t(1) << 33;
    menu->syncToggles();
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(bars->findWindow("beam/mShow_Concrete"))->isSelected());
    EXPECT_EQ(objects.viewFlags, uint64_t(1) << 33);
}

TEST_F(Ribbon, ApplyPhaseEnablesByPhase)
{
    for (int phase = 0; phase <= 3; ++phase) {
        SCOPED_TRACE(phase);
        menu->applyPhase(phase);
        const bool modelling = phase == 1 || phase == 2;
        EXPECT_EQ(bars->findWindow("edit/drawplate")->isDisabled(), !modelling);
        EXPECT_EQ(bars->findWindow("beam/shearbeam")->isDisabled(), !modelling);
        EXPECT_EQ(bars->findWindow("view/right")->isDisabled(), phase != 2);
        EXPECT_EQ(bars->findWindow("stair/edgehole")->isDisabled(), phase != 2);
        EXPECT_FALSE(bars->findWindow("view/top")->isDisabled());
        EXPECT_EQ(static_cast<CEGUI::ToggleButton*>(bars->findWindow("function/layersetting"))->isSelected(), phase == 0);
        EXPECT_EQ(static_cast<CEGUI::ToggleButton*>(bars->findWindow("function/modelsetting"))->isSelected(), phase == 2);
    }
}

TEST_F(Ribbon, UnsavedChangesGoOnOnlyAfterASuccessfulSave)
{
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    struct Case {
        os::MessageBoxAnswer answer;
        int saveResult;  // -1: no save asked
        bool goesOn;
    };
    const Case cases[] = {{os::MessageBoxAnswer::Cancel, -1, false},
                          {os::MessageBoxAnswer::No, -1, true},
                          {os::MessageBoxAnswer::Yes, 1, true},
                          {os::MessageBoxAnswer::Yes, 0, false}};
    undo.changeCounter = 3;
    undo.savedCounter = 1;
    for (const Case& c : cases) {
        boxes.answers = {c.answer};
        int saves = 0;
        const bool goes = ToolBar_Function::settleUnsavedChanges([&] {
            ++saves;
            return c.saveResult == 1;
        });
        EXPECT_EQ(goes, c.goesOn);
        EXPECT_EQ(saves, c.saveResult < 0 ? 0 : 1);
    }
    EXPECT_EQ(boxes.asked.back().text, "项目有操作尚未保存，是否保存？");
    EXPECT_EQ(boxes.asked.back().caption, "问题");
    // Nothing unsaved: no question.
    undo.markSaved();
    boxes.asked.clear();
    EXPECT_TRUE(ToolBar_Function::settleUnsavedChanges({}));
    EXPECT_TRUE(boxes.asked.empty());
    os::setMessageBoxBackend(nullptr);
}

TEST_F(Ribbon, HelpOpensOnlyWebAddresses)
{
    std::vector<std::string> opened;
    os::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    showPage("help");
    press(bars->findWindow("help/help"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ToolBar_Function::kDefaultHelpAddress);
    // A configured address that is not a web address never reaches the opener.
    for (const char* address : {"file:///etc/passwd", "calc.exe", "https://a b"}) {
        setGlobalSettingValue("HelpUrl", address);
        press(bars->findWindow("help/help"));
    }
    EXPECT_EQ(opened.size(), 1u);
    setGlobalSettingValue("HelpUrl", "");
    os::setUrlOpener({});
}

}  // namespace
}  // namespace zel
