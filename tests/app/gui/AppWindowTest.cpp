// The main window's event routing with SDL events pushed by hand: shortcuts, the close question,
// the minimum size, suspension and the resync after a modal dialog. Needs an X display (label
// app_gui).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "app/AppWindow.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"

namespace zel {
namespace {

class AppWindowRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        window = std::make_unique<AppWindow>();
        window->setHandlers({
            [this](ShortcutAction action) { actions.push_back(action); },
            [this]() {
                ++closeQuestions;
                return closeAnswer;
            },
            [this]() { return mainDialogShown; },
        });
    }
    void TearDown() override { window.reset(); }

    SDL_Event key(bool down, SDL_Scancode scancode, uint16_t mods) const
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(window->mainSdlWindow());
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mods;
        return event;
    }
    SDL_Event windowEvent(Uint8 id) const
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window->mainSdlWindow());
        event.window.event = id;
        return event;
    }
    void press(SDL_Scancode scancode, uint16_t mods)
    {
        window->handleEvent(key(true, scancode, mods));
        window->handleEvent(key(false, scancode, mods));
    }

    std::unique_ptr<AppWindow> window;
    std::vector<ShortcutAction> actions;
    int closeQuestions = 0;
    bool closeAnswer = false;
    bool mainDialogShown = true;
};

TEST_F(AppWindowRouting, ShortcutsReachTheHandlerOnlyWhileTheMainDialogShows)
{
    press(SDL_SCANCODE_S, KMOD_LCTRL);
    press(SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT);
    press(SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT);
    press(SDL_SCANCODE_Z, KMOD_LALT);
    EXPECT_EQ(actions, (std::vector<ShortcutAction>{ShortcutAction::SaveProject, ShortcutAction::SaveProjectAs,
                                                    ShortcutAction::Redo}));
    window->handleEvent(key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    EXPECT_TRUE(window->ctrlHeld);
    window->handleEvent(key(false, SDL_SCANCODE_LCTRL, 0));
    EXPECT_FALSE(window->ctrlHeld);

    mainDialogShown = false;
    actions.clear();
    press(SDL_SCANCODE_O, KMOD_LCTRL);
    EXPECT_TRUE(actions.empty());
}

TEST_F(AppWindowRouting, CloseAsksAndHidesOnlyWhenTheProgramEnds)
{
    window->show();
    closeAnswer = false;
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(closeQuestions, 1);
    EXPECT_FALSE(SDL_GetWindowFlags(window->mainSdlWindow()) & SDL_WINDOW_HIDDEN);
    closeAnswer = true;
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(SDL_GetWindowFlags(window->mainSdlWindow()) & SDL_WINDOW_HIDDEN);
}

TEST_F(AppWindowRouting, MainWindowSnapsBackTo800By600WhileTheMainDialogShows)
{
    SDL_SetWindowSize(window->mainSdlWindow(), 640, 480);
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    int width = 0, height = 0;
    SDL_GetWindowSize(window->mainSdlWindow(), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    mainDialogShown = false;
    SDL_SetWindowSize(window->mainSdlWindow(), 640, 480);
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    SDL_GetWindowSize(window->mainSdlWindow(), &width, &height);
    EXPECT_EQ(width, 640);
}

TEST_F(AppWindowRouting, SuspendedEventsStayQueuedAndResyncSwallowsOneClick)
{
    window->drainEvents();
    window->eventSuspension = 2;
    SDL_Event event = key(true, SDL_SCANCODE_S, KMOD_LCTRL);
    SDL_PushEvent(&event);
    window->pumpEvents();
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
    window->eventSuspension = 0;
    window->pumpEvents();
    EXPECT_EQ(actions.size(), 1u);

    // After a modal dialog the next press and its release are dropped, then input flows again.
    actions.clear();
    window->resyncMouse();
    press(SDL_SCANCODE_S, KMOD_LCTRL);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(window->resyncGate, 0);
    press(SDL_SCANCODE_S, KMOD_LCTRL);
    EXPECT_EQ(actions.size(), 1u);
}

// A dialog chosen from, then a busy time (a project read on workers): the frame after the dialog
// drops what the dialog left over even while busy, and a shortcut pressed during the busy time
// waits in the queue and is taken once the program is free, with or without leftovers.
TEST_F(AppWindowRouting, AShortcutPressedWhileBusyAfterADialogIsTakenWhenFree)
{
    const auto push = [&](bool down, SDL_Scancode scancode, uint16_t mods) {
        SDL_Event event = key(down, scancode, mods);
        SDL_PushEvent(&event);
    };
    for (const bool leftovers : {false, true}) {
        SCOPED_TRACE(leftovers ? "a press and its release left over from the dialog" : "nothing left over");
        window->drainEvents();
        actions.clear();
        window->resyncMouse();
        // The first busy frame after the dialog.
        if (leftovers) {
            push(true, SDL_SCANCODE_S, KMOD_LCTRL);
            push(false, SDL_SCANCODE_S, KMOD_LCTRL);
        }
        window->pumpWindowSystem();
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP), 0);
        // Pressed by the user in a later busy frame: Ctrl+Alt+S, modifiers first.
        window->pumpWindowSystem();
        push(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
        push(true, SDL_SCANCODE_LALT, KMOD_LCTRL | KMOD_LALT);
        push(true, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT);
        push(false, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT);
        push(false, SDL_SCANCODE_LALT, KMOD_LCTRL);
        push(false, SDL_SCANCODE_LCTRL, 0);
        window->pumpWindowSystem();
        EXPECT_TRUE(actions.empty());
        // Free again: the frame counts down the resync as every frame does, then routes the queue.
        window->countDownResync();
        window->pumpEvents();
        EXPECT_EQ(actions, (std::vector<ShortcutAction>{ShortcutAction::SaveProjectAs}));
    }
}

// A project chosen in the open dialog: the next frame builds the new project's window (the queue
// drained of what was meant for the old one) and reads the file on workers. Ctrl+Alt+S pressed
// by the user meanwhile, and a close of the window, are taken once the program is free, whether
// the dialog's frame had routed a release left over from the Ctrl+O that opened it or not; a
// click given to the old window is not.
TEST_F(AppWindowRouting, WhatTheUserPressesWhileAProjectOpensIsTakenByTheNewProject)
{
    const auto push = [&](const SDL_Event& event) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
    };
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(window->mainSdlWindow());
    click.button.button = SDL_BUTTON_LEFT;
    for (const bool leftovers : {false, true}) {
        SCOPED_TRACE(leftovers ? "the release of Ctrl+O routed after the dialog" : "nothing left over");
        window->drainEvents();
        actions.clear();
        closeQuestions = 0;
        closeAnswer = false;
        // The open dialog returns inside the Ctrl+O press; the rest of its frame's queue follows.
        window->resyncMouse();
        if (leftovers) {
            push(key(false, SDL_SCANCODE_O, KMOD_LCTRL));
            push(key(false, SDL_SCANCODE_LCTRL, 0));
        }
        window->pumpEvents();
        // The user, before the next frame has built the new project.
        push(key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
        push(key(true, SDL_SCANCODE_LALT, KMOD_LCTRL | KMOD_LALT));
        push(key(true, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT));
        push(key(false, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT));
        push(key(false, SDL_SCANCODE_LALT, KMOD_LCTRL));
        push(key(false, SDL_SCANCODE_LCTRL, 0));
        push(click);
        push(windowEvent(SDL_WINDOWEVENT_CLOSE));
        // The new project's frame, busy from the start of the read, then the read's busy frames.
        window->drainEventsForNewProject();
        ++window->eventSuspension;
        window->pumpWindowSystem();
        window->pumpWindowSystem();
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN), 0);
        // Free again.
        --window->eventSuspension;
        window->countDownResync();
        window->pumpEvents();
        EXPECT_EQ(actions, (std::vector<ShortcutAction>{ShortcutAction::SaveProjectAs}));
        EXPECT_EQ(closeQuestions, 1);
    }
}

// A window that loses the focus sends no release for the keys held then: its listeners hear of
// the loss and the held modifiers are forgotten.
TEST_F(AppWindowRouting, FocusLossForgetsHeldModifiersAndTellsTheListeners)
{
    struct Listener : WindowEventListener {
        void windowFocusLost() override { ++losses; }
        int losses = 0;
    } listener;
    window->mainWindowEventListeners.push_back(&listener);
    window->handleEvent(key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    window->handleEvent(key(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    ASSERT_TRUE(window->ctrlHeld && window->shiftHeld);
    window->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(listener.losses, 1);
    EXPECT_FALSE(window->ctrlHeld || window->shiftHeld || window->altHeld);
    window->mainWindowEventListeners.clear();
}

TEST_F(AppWindowRouting, TitleAndMultiClickTime)
{
    EXPECT_EQ(window->title(), "KVTA-新项目");
    window->setMultiClickTime(0.1f, false);
    EXPECT_FLOAT_EQ(window->multiClickTime(), 0.3f);
    window->setMultiClickTime(2.0f, false);
    EXPECT_FLOAT_EQ(window->multiClickTime(), 1.0f);

    testsupport::TempDir start;
    setStartupFolderForTesting(start.str());
    setCurrentUserName("tester");
    window->setMultiClickTime(0.5f, true);
    EXPECT_EQ(getSettingValue("tester", "MultiClickTime"), "0.500");
    userSettings.clear();
}

}  // namespace
}  // namespace zel
