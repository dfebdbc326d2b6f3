// The program's main window and shell under a virtual X server, in fixtures of three depths: the
// window and shell alone, with the graphics system on them, and with the engine, CEGUI and one
// dialog to detach (for the tests of view windows and of the main window's input).
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <CEGUI/Window.h>
#include <CEGUI/WindowManager.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "render/RenderManager.h"
#include "ui/GUI_Base.h"
#include "ui/GUI_Console.h"

namespace zel {

namespace fs = std::filesystem;

// The main window and the application shell, started in a folder of their own that sees this
// source tree's resources, for the user "tester" with empty settings. Skips without an X display.
class ProgramShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        setStartupFolderForTesting(start.str());
        setCurrentUserName("tester");
        userSettings.clear();
        window = std::make_unique<AppWindow>();
        shell = std::make_unique<AppShell>(*window, &console);
    }
    void TearDown() override
    {
        if (!shell)
            return;
        shell.reset();
        window.reset();
        userSettings.clear();
    }

    testsupport::TempDir start;
    GUI_Console console;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppShell> shell;
};

// The graphics system on the shell, not yet initialised; taken down at the end unless the test
// has done so itself (and said so in deinitialised).
class GraphicsSystemTest : public ProgramShellTest {
protected:
    void SetUp() override
    {
        ProgramShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        system = std::make_unique<GraphicsSystem>();
        system->setShell(shell.get());
    }
    void TearDown() override
    {
        if (!system)
            return;
        if (!deinitialised)
            system->deinitialise();
        system->setShell(nullptr);
        system.reset();
        ProgramShellTest::TearDown();
        redrawCounter = 0;
    }

    std::unique_ptr<GraphicsSystem> system;
    bool deinitialised = false;
};

// The tests' dialog: its window position is stored under "WINPOS_GUI_TestDialog".
class GUI_TestDialog : public GUI_Base {
public:
    explicit GUI_TestDialog(CEGUI::Window* root) { setRootWindow(root); }
};

// The shell's engine and main window with CEGUI, and one dialog of its own.
class ShellFixture : public ProgramShellTest {
protected:
    void SetUp() override
    {
        ProgramShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(shell->setUpRendering()) << shell->failure();
        shell->createMainWindow();

        auto& manager = CEGUI::WindowManager::getSingleton();
        dialogRoot = manager.createWindow("DefaultWindow", "GUI_TestDialog");
        CEGUI::Window* text = manager.createWindow("centre/MultiLineEditbox", "GUI_TestDialog/Text");
        text->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(1, -10), CEGUI::UDim(1, -10)));
        text->setText(reinterpret_cast<const CEGUI::utf8*>("分离的对话框\nA detached dialog in a window of its own"));
        dialogRoot->addChild(text);
        dialog = std::make_unique<GUI_TestDialog>(dialogRoot);
    }
    void TearDown() override
    {
        if (!shell)
            return;
        // The dialog's windows are its own: they leave the view window before the GUI goes.
        if (dialogRoot && dialogRoot->getParent())
            dialogRoot->getParent()->removeChild(dialogRoot);
        if (dialogRoot)
            CEGUI::WindowManager::getSingleton().destroyWindow(dialogRoot);
        shell->destroyMainWindow();
        shell->destroyEngine();
        ProgramShellTest::TearDown();
    }

    SDL_Rect display() const
    {
        SDL_Rect r{};
        SDL_GetDisplayUsableBounds(0, &r);
        return r;
    }
    SDL_Event windowEvent(SDL_Window* w, Uint8 id) const
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(w);
        event.window.event = id;
        return event;
    }
    SDL_Event button(SDL_Window* w, bool down) const
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(w);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = event.button.y = 20;
        return event;
    }

    CEGUI::Window* dialogRoot = nullptr;
    std::unique_ptr<GUI_Base> dialog;
};

}  // namespace zel
