// A dialog's window set on SDL's dummy video driver: the client size with and without the drawn
// title bar or a system caption, the close button, the drag area of the title bar, and the
// visibility that the dialogs are told of.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "WidgetFixture.h"
#include "ui/GUI_Base.h"
#include "ui/ViewWindow.h"

namespace zel::widgettest {
namespace {

// Drives a WindowSet on a hidden SDL window and hangs its CEGUI root under the fixture's root, so
// that clicks reach the bars through the fixture's input adapter. Results are read back from SDL,
// from the CEGUI rectangles and from the set's own flags. The dialog class logs each visibility
// call, which lets a test compare their order. The suite set-up has to come first, as the windows
// need the video subsystem it starts.
class Dialog : public GUI_Base {
public:
    void windowVisibilityChanged(bool visible) override { told.push_back(visible); }
    std::vector<bool> told;
};

class WindowSetTest : public WidgetFixture {
protected:
    static void SetUpTestSuite()
    {
        WidgetFixture::SetUpTestSuite();
        // SDL reads this variable when the video subsystem starts, so it has to be set before the
        // call below.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    // Balances the SDL_InitSubSystem above; the shared GUI system stays for the next suite.
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override
    {
        WidgetFixture::SetUp();
        mSet.sdlWindow = SDL_CreateWindow("KVTA-视图", 0, 0, 400, 354, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        ASSERT_NE(mSet.sdlWindow, nullptr) << SDL_GetError();
        mSet.rootWindow = wm().createWindow("DefaultWindow", "dialogroot");
        // A URect takes edges, not sizes: from 32 to 354 - 22 = 332 leaves 300 pixels between the
        // bars.
        mSet.rootWindow->setArea(
            CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 32), CEGUI::UDim(0, 400), CEGUI::UDim(0, 354 - 22)));
        mRoot->addChild(mSet.rootWindow);
        mSet.createFrameBars();
    }
    void TearDown() override
    {
        // Only the SDL window is released here; "dialogroot" is a child of mRoot and goes with it
        // in the base tear-down.
        SDL_DestroyWindow(mSet.sdlWindow);
        WidgetFixture::TearDown();
    }

    std::pair<int, int> size() const
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(mSet.sdlWindow, &w, &h);
        return {w, h};
    }

    WindowSet mSet;
};

TEST_F(WindowSetTest, ClientSizeCountsTheDrawnBarsOnlyWithoutACaption)
{
    // 300 for the client plus 32 for the title bar and 22 for the bottom bar gives 354.
    mSet.setClientSize(400, 300);
    EXPECT_EQ(size(), std::make_pair(400, 354));
    EXPECT_EQ(mSet.rememberedHeight, 354);
    // Hiding the title bar alone takes both bar heights off: 300, not 322.
    mSet.titleBar->setVisible(false);
    mSet.setClientSize(400, 300);
    EXPECT_EQ(size(), std::make_pair(400, 300));
    mSet.titleBar->setVisible(true);
    // A window with a system caption (the dummy driver cannot change the border afterwards).
    SDL_Window* borderless = mSet.sdlWindow;
    // The title bar is visible again here, so the 300 below comes from the caption.
    mSet.sdlWindow = SDL_CreateWindow("KVTA-视图", 0, 0, 400, 354, SDL_WINDOW_HIDDEN);
    ASSERT_NE(mSet.sdlWindow, nullptr);
    mSet.setClientSize(400, 300);
    EXPECT_EQ(size(), std::make_pair(400, 300));
    SDL_DestroyWindow(mSet.sdlWindow);
    // Back in place for TearDown, which destroys whatever window the set holds.
    mSet.sdlWindow = borderless;
}

TEST_F(WindowSetTest, FrameBarsAndTheCloseButton)
{
    EXPECT_EQ(mSet.titleBar->getName(), "titlebar");
    EXPECT_EQ(mSet.bottomBar->getName(), "bottombar");
    EXPECT_EQ(mSet.closeButton->getName(), "titlebar_close");
    EXPECT_EQ(mSet.closeButton->getParent(), mSet.titleBar);
    const CEGUI::Rectf title = mSet.titleBar->getUnclippedOuterRect().get();
    EXPECT_FLOAT_EQ(title.top(), 0);
    EXPECT_FLOAT_EQ(title.getHeight(), 32);
    const CEGUI::Rectf bottom = mSet.bottomBar->getUnclippedOuterRect().get();
    EXPECT_FLOAT_EQ(bottom.top(), 332);
    EXPECT_FLOAT_EQ(bottom.getHeight(), 22);

    // Without an owner the close button does nothing; with one it hides the dialog.
    click(centreOf(mSet.closeButton));
    Dialog dialog;
    dialog.setVisible(true);
    mSet.dialog = &dialog;
    click(centreOf(mSet.closeButton));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowSetTest, TheTitleBarDragsTheWindowExceptOverTheCloseButton)
{
    const CEGUI::Vector2f close = centreOf(mSet.closeButton);
    EXPECT_TRUE(mSet.isDragArea(100, 10));
    EXPECT_FALSE(mSet.isDragArea(int(close.d_x), int(close.d_y)));
    EXPECT_FALSE(mSet.isDragArea(100, 100));
    click(CEGUI::Vector2f(100, 10));
    // The click has already released the button, and the flag is still set; it is cleared by hand
    // before the next case.
    EXPECT_TRUE(mSet.dragging);
    mSet.dragging = false;
    mSet.movable = false;
    EXPECT_FALSE(mSet.isDragArea(100, 10));
    click(CEGUI::Vector2f(100, 10));
    EXPECT_FALSE(mSet.dragging);
}

TEST_F(WindowSetTest, VisibilityReachesTheWindowAndItsDialogs)
{
    Dialog dialog;
    mSet.dialogs.push_back(&dialog);
    mSet.setVisible(true);
    EXPECT_NE(SDL_GetWindowFlags(mSet.sdlWindow) & SDL_WINDOW_SHOWN, 0u);
    mSet.setVisible(false);
    EXPECT_EQ(SDL_GetWindowFlags(mSet.sdlWindow) & SDL_WINDOW_SHOWN, 0u);
    EXPECT_FALSE(mSet.visible);
    // One call for each change, in order.
    EXPECT_EQ(dialog.told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace zel::widgettest
