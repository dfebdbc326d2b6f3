// Double clicks by the presses' own times: two presses the X server stamped within the
// multi-click time are one double click even when the program handles the second one only after
// a slow frame. Real presses through the X server (xdotool) on an SDL window, handled the way
// the program's window handles them (os::PressClock and the GUI context's input adapter).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <CEGUI/CEGUI.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

#include "os/PressClock.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/cegui/SemanticEvent.h"

namespace VORN {
namespace {

class PressTimeDoubleClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_SetHint("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1");
        os::PressClock::enableWindowSystemEvents();
        mSdlWindow = SDL_CreateWindow("press times", 40, 40, 300, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(mSdlWindow, nullptr) << SDL_GetError();
        ASSERT_TRUE(handleUntil([&] { return mExposed; }));

        mGui = std::make_unique<GuiSystem>(GuiBackend::createNull(), CEGUI::Sizef(300, 200));
        mWindow = mGui->createWindow(CEGUI::Sizef(300, 200));
        mRoot = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        mRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        mWindow->context().setRootWindow(mRoot);
        mWindow->input().setMouseButtonMultiClickTimeout(kMultiClickSeconds);
        // The root passes the pointer through; the view under it takes the clicks.
        CEGUI::Window* view = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage", "view");
        view->setArea(mRoot->getArea());
        mRoot->addChild(view);
        subscribeGuiEvent(view, GuiEvents::SemanticEvent, CEGUI::Event::Subscriber([this](const CEGUI::EventArgs& a) {
            mSemantics.push_back(static_cast<const SemanticEventArgs&>(a).d_semanticValue);
            return true;
        }));
    }
    void TearDown() override
    {
        if (mRoot) {
            mWindow->context().setRootWindow(nullptr);
            CEGUI::WindowManager::getSingleton().destroyWindow(mRoot);
            CEGUI::WindowManager::getSingleton().cleanDeadPool();
        }
        if (mWindow)
            mGui->destroyWindow(mWindow);
        mGui.reset();
        if (mSdlWindow)
            SDL_DestroyWindow(mSdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Polls and handles events until done() holds; false after ten seconds without.
    template <class Done>
    bool handleUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 50))
                handle(event);
        }
        return true;
    }
    void handle(const SDL_Event& event)
    {
        mClock.observe(event);
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            mExposed = true;
        if (!mWindow)
            return;
        InputAggregator& input = mWindow->input();
        if (event.type == SDL_MOUSEMOTION)
            input.injectMousePosition(float(event.motion.x), float(event.motion.y));
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            input.injectMousePosition(float(event.button.x), float(event.button.y));
            input.injectMouseButtonDown(CEGUI::LeftButton, mClock.pressSeconds(event));
            ++mPresses;
        }
        if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
            input.injectMouseButtonUp(CEGUI::LeftButton);
            ++mReleases;
        }
    }

    static constexpr float kMultiClickSeconds = 1.0f;
    SDL_Window* mSdlWindow = nullptr;
    std::unique_ptr<GuiSystem> mGui;
    GuiWindow* mWindow = nullptr;
    CEGUI::Window* mRoot = nullptr;
    os::PressClock mClock;
    bool mExposed = false;
    int mPresses = 0, mReleases = 0;
    std::vector<int> mSemantics;
};

TEST_F(PressTimeDoubleClick, TwoPressesStampedCloseAreOneDoubleClickAcrossASlowFrame)
{
    int x = 0, y = 0;
    SDL_GetWindowPosition(mSdlWindow, &x, &y);
    // Both clicks in one call, 100 ms apart: the X server stamps them that far apart.
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/timeout", "20", "/usr/bin/xdotool", "mousemove", "--sync",
                                       std::to_string(x + 150), std::to_string(y + 100), "click", "--repeat", "2",
                                       "--delay", "100", "1"}),
              0);
    ASSERT_TRUE(handleUntil([&] { return mReleases >= 1; }));
    EXPECT_TRUE(mSemantics.empty());
    // The slow frame: the program gets back to its events well past the multi-click time.
    std::this_thread::sleep_for(std::chrono::duration<double>(kMultiClickSeconds * 1.5));
    ASSERT_TRUE(handleUntil([&] { return mReleases >= 2; }));
    EXPECT_EQ(mPresses, 2);
    EXPECT_EQ(mSemantics, std::vector<int>{int(SemanticValue::SelectWord)});
}

TEST_F(PressTimeDoubleClick, PressesStampedFurtherApartThanTheMultiClickTimeStayTwoClicks)
{
    int x = 0, y = 0;
    SDL_GetWindowPosition(mSdlWindow, &x, &y);
    const auto click = [&] { return testsupport::runProgram({"/usr/bin/timeout", "20", "/usr/bin/xdotool", "click", "1"}); };
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/timeout", "20", "/usr/bin/xdotool", "mousemove", "--sync",
                                       std::to_string(x + 150), std::to_string(y + 100)}),
              0);
    ASSERT_EQ(click(), 0);
    ASSERT_TRUE(handleUntil([&] { return mReleases >= 1; }));
    // The second press reaches the X server past the multi-click time.
    std::this_thread::sleep_for(std::chrono::duration<double>(kMultiClickSeconds * 1.5));
    ASSERT_EQ(click(), 0);
    ASSERT_TRUE(handleUntil([&] { return mReleases >= 2; }));
    EXPECT_TRUE(mSemantics.empty());
}

}  // namespace
}  // namespace VORN
