// The main window's interaction modes and key handling: the mode word after scripted mode
// changes, cycle picking through overlapping objects, the modifier keys and focus loss, and the
// characters typed over the window that reach the command line.
#include "MainWindowFixture.h"

#include <cmath>

#include "model/CollisionManager3.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/SemanticEvent.h"

namespace zel::mainwindowtest {
namespace {

using MainWindowModes = MainWindowFixture;

// The first viewport's image window, receiving the pointer through the input adapter: the main
// window's own when it has made one, otherwise a stand-in covering the window.
struct MainWindowPointer : MainWindowFixture {
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        main->setVisible(true);
        if (main->viewports.empty()) {
            CEGUI::Window* image = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow");
            image->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
            main->rootWindow()->addChild(image);
            GUI_Main::ViewPortStruct viewport;
            viewport.imageWindow = image;
            main->viewports.push_back(viewport);
            GUI_Main* m = main.get();
            VORN::subscribeGuiEvent(image, "Scroll",
                                    CEGUI::Event::Subscriber(&GUI_Main::onViewportScroll, m));
            VORN::subscribeGuiEvent(image, "CursorPressHold",
                                    CEGUI::Event::Subscriber(&GUI_Main::onViewportPress, m));
            VORN::subscribeGuiEvent(image, "CursorMove",
                                    CEGUI::Event::Subscriber(&GUI_Main::onViewportPointerMove, m));
        }
        main->currentViewport = 0;
    }
    void moveTo(float x, float y) { window->input().injectMousePosition(x, y); }
};

TEST_F(MainWindowModes, ModeWordAfterScriptedChanges)
{
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<uint32_t> steps;
        uint32_t expected;
    };
    const Case cases[] = {
        {"zoom armed during a middle pan", 0x1, {32}, 0x12},
        {"pan armed", 0, {16}, 0x10},
        {"armed tool switched", 0x10, {64}, 0x40},
        {"temporary drag ended", 0x12, {0x80}, 0x10},
        {"middle drags replace each other", 0x1, {2}, 0x2},
        {"orbit drag keeps the armed bits", 0x20, {4}, 0x24},
        {"point input", 0, {0x80000}, 0x80000},
        {"panel rectangle", 0, {0x10000}, 0x10000},
        {"box running", 0x2000, {0x4000}, 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->mode = c.start;
        for (uint32_t step : c.steps)
            main->setInteractionMode(step);
        EXPECT_EQ(main->mode, c.expected);
    }
}

// A drag of 5 pixels in either direction after a left press starts a box; 4 pixels in both
// directions does not.
TEST_F(MainWindowPointer, FivePixelDragStartsABox)
{
    struct Case {
        float dx, dy;
        uint32_t mode;
    };
    const Case cases[] = {{5, 0, 0x2000}, {0, 5, 0x2000}, {-5, 2, 0x2000}, {4, 4, 0}, {-4, -4, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        main->mode = 0;
        const CEGUI::Rectf image = main->viewports[0].imageWindow->getUnclippedOuterRect().get();
        const float x = std::floor(image.left() + image.getWidth() / 2), y = std::floor(image.top() + image.getHeight() / 2);
        moveTo(x, y);
        window->input().injectMouseButtonDown(CEGUI::LeftButton);
        EXPECT_EQ(main->anchorX, int(x));
        EXPECT_EQ(main->anchorY, int(y));
        EXPECT_TRUE(main->leftButtonHeld);
        moveTo(x + c.dx, y + c.dy);
        EXPECT_EQ(main->mode, c.mode);
        EXPECT_EQ(main->leftButtonHeld, c.mode == 0) << "a started box consumes the press";
        window->input().injectMouseButtonUp(CEGUI::LeftButton);
        main->leftButtonHeld = false;
        moveTo(10, 10);
        clock += 1.0;
    }
}

TEST_F(MainWindowPointer, WheelNotchZoomsTwoSteps)
{
    const CEGUI::Rectf image = main->viewports[0].imageWindow->getUnclippedOuterRect().get();
    const int x = int(image.left() + image.getWidth() / 2), y = int(image.top() + image.getHeight() / 2);
    moveTo(float(x), float(y));
    window->input().injectMouseWheelChange(1.0f);
    EXPECT_FLOAT_EQ(main->zoomAmount, 2.0f);
    EXPECT_EQ(main->pointerX, x);
    EXPECT_EQ(main->currentViewport, 0u);
    window->input().injectMouseWheelChange(-1.0f);
    EXPECT_FLOAT_EQ(main->zoomAmount, 0.0f);
}

TEST_F(MainWindowPointer, MiddlePressPansZoomsOrOrbitsByModifier)
{
    struct Case {
        int key;
        uint32_t mode;
    };
    const Case cases[] = {{0, 0x1}, {SDL_SCANCODE_LSHIFT, 0x2}, {SDL_SCANCODE_LCTRL, 0x4}};
    for (const Case& c : cases) {
        main->mode = 0x10;  // an armed tool stays armed
        if (c.key)
            press(c.key);
        const CEGUI::Rectf image = main->viewports[0].imageWindow->getUnclippedOuterRect().get();
        moveTo(image.left() + image.getWidth() / 2, image.top() + image.getHeight() / 2);
        window->input().injectMouseButtonDown(CEGUI::MiddleButton);
        EXPECT_EQ(main->mode, 0x10u | c.mode) << c.key;
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.button = SDL_BUTTON_MIDDLE;
        window->input().injectMouseButtonUp(CEGUI::MiddleButton);
        main->mouseReleased(up);
        EXPECT_EQ(main->mode, 0x10u) << "the middle release ends the drag";
        if (c.key)
            release(c.key);
        clock += 1.0;
    }
}

TEST_F(MainWindowModes, SlabSplitLocksIsolationUntilTheModeIsLeft)
{
    main->setInteractionMode(0x100000);
    EXPECT_EQ(main->mode, 0x100000u);
    EXPECT_TRUE(main->isolationLocked);
    main->leaveMode();
    EXPECT_EQ(main->mode, 0u);
    EXPECT_FALSE(main->isolationLocked);
    EXPECT_EQ(main->previousMode, 0x100000u);
}

TEST_F(MainWindowModes, StickyModeIsNotLeft)
{
    main->mode = 0x200;
    main->leaveMode();
    EXPECT_EQ(main->mode, 0x200u);
    // Escape has no effect on it either.
    auto a = addMember();
    main->setSelection(setOf({a}), nullptr, false, false);
    release(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(main->mode, 0x200u);
    EXPECT_FALSE(main->selection.objects.empty());
}

TEST_F(MainWindowModes, LeavingTheModeClearsTheSelectionWithUndo)
{
    auto a = addMember();
    main->setSelection(setOf({a}), nullptr, false, false);
    main->mode = 0x4000;
    main->leaveMode();
    EXPECT_EQ(main->mode, 0u);
    EXPECT_TRUE(main->selection.objects.empty());
    EXPECT_EQ(undo.activeRecords().size(), 1u);
}

// With two rows under the pointer the first Shift-click shows row 2 of 2, the second row 1 of 2,
// the third row 2 of 2; releasing Shift selects the row shown.
TEST_F(MainWindowModes, ShiftClickCyclesThroughOverlappingObjects)
{
    auto near = addMember(0x4000), far = addMember(0x4000);
    setHits({near, far});
    main->cycleIndex = 0;
    main->makeHoverRecord(0);
    ASSERT_EQ(main->selection.hoveredObject, near);
    press(SDL_SCANCODE_LSHIFT);
    EXPECT_TRUE(main->shiftHeld);

    CEGUI::MouseEventArgs click(root);
    click.button = CEGUI::LeftButton;
    const char* expected[] = {"开始循环挑选，当前选择： 2 / 2  ，松开Shift完成选择",
                              "开始循环挑选，当前选择： 1 / 2  ，松开Shift完成选择",
                              "开始循环挑选，当前选择： 2 / 2  ，松开Shift完成选择"};
    const std::shared_ptr<Member> hovered[] = {far, near, far};
    for (int i = 0; i < 3; ++i) {
        main->onViewportClick(click);
        EXPECT_EQ(lastMessage(), expected[i]) << i;
        EXPECT_EQ(console.entries().back().level, 3);
        EXPECT_EQ(main->selection.hoveredObject, hovered[i]) << i;
        EXPECT_TRUE(main->cyclePickingActive);
    }
    // Releasing Ctrl meanwhile keeps Shift and the cycling.
    press(SDL_SCANCODE_LCTRL);
    release(SDL_SCANCODE_LCTRL);
    EXPECT_TRUE(main->shiftHeld);
    EXPECT_TRUE(main->cyclePickingActive);

    release(SDL_SCANCODE_LSHIFT);
    EXPECT_FALSE(main->cyclePickingActive);
    ASSERT_EQ(main->selection.objects.size(), 1u);
    EXPECT_EQ(main->selection.objects.front(), far);
    EXPECT_TRUE(main->boxCandidates.objects.empty());
    EXPECT_EQ(far->stateFlags & 0x400u, 0u) << "preview mark gone after the commit";
}

TEST_F(MainWindowModes, ClickOnHoveredTargetAddsItOnRelease)
{
    auto wall = addMember(0x4000);
    setHits({wall});
    main->makeHoverRecord(0);
    CEGUI::MouseEventArgs click(root);
    click.button = CEGUI::LeftButton;
    main->onViewportClick(click);
    EXPECT_EQ(main->boxCandidates.objects.size(), 1u);
    EXPECT_NE(wall->stateFlags & 0x400u, 0u) << "box preview mark";
    EXPECT_NE(wall->colourFlags & 0x10u, 0u) << "box preview colour";
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.button = SDL_BUTTON_LEFT;
    main->mouseReleased(up);
    ASSERT_EQ(main->selection.objects.size(), 1u);
    EXPECT_EQ(main->selection.objects.front(), wall);
    EXPECT_EQ(wall->stateFlags & 0x400u, 0u);
    EXPECT_EQ(lastMessage(), "选择了 1 个物体（ 0 个重复），总计 1 个  （Shift + 鼠标左键可循环挑选重合物体）");
}

TEST_F(MainWindowModes, ModifierKeysAndFocusLoss)
{
    press(SDL_SCANCODE_LCTRL);
    press(SDL_SCANCODE_RALT);
    press(SDL_SCANCODE_RSHIFT);
    EXPECT_TRUE(main->ctrlHeld && main->altHeld && main->shiftHeld);
    main->mode = 0x11;  // a middle pan under an armed pan
    main->leftButtonHeld = true;
    // The window loses the focus while the keys are down: no release will come.
    main->windowFocusLost();
    EXPECT_FALSE(main->ctrlHeld || main->altHeld || main->shiftHeld);
    EXPECT_FALSE(main->leftButtonHeld);
    EXPECT_EQ(main->mode, 0x10u) << "the drag ends, the armed tool stays";
}

TEST_F(MainWindowModes, FocusLossEndsCyclePickingWithoutSelecting)
{
    auto near = addMember(0x4000), far = addMember(0x4000);
    setHits({near, far});
    main->makeHoverRecord(0);
    press(SDL_SCANCODE_LSHIFT);
    CEGUI::MouseEventArgs click(root);
    click.button = CEGUI::LeftButton;
    main->onViewportClick(click);
    ASSERT_TRUE(main->cyclePickingActive);
    main->windowFocusLost();
    EXPECT_FALSE(main->cyclePickingActive);
    // A later Shift release (from another window) commits nothing.
    release(SDL_SCANCODE_LSHIFT);
    EXPECT_TRUE(main->selection.objects.empty());
}

TEST_F(MainWindowModes, SnappingKeysToggleTheCaptureMask)
{
    const uint32_t before = captureMask;
    release(SDL_SCANCODE_F3);
    EXPECT_EQ(captureMask, before ^ 0x400u);
    release(SDL_SCANCODE_F8);
    EXPECT_EQ(captureMask, before ^ 0xC00u);
    release(SDL_SCANCODE_F3);
    release(SDL_SCANCODE_F8);
    EXPECT_EQ(captureMask, before);
}

// Typing over the window reaches the command line through the root window's events: the
// console's edit box is activated by the first character and gets it once the event returned.
TEST_F(MainWindowModes, TypedCharactersReachTheCommandLine)
{
    // The main window puts the console into its lower area.
    auto* line = dynamic_cast<CEGUI::Editbox*>(console.inputLine());
    ASSERT_NE(line, nullptr);
    main->setVisible(true);
    main->rootWindow()->activate();
    ASSERT_FALSE(line->isActive());
    const CEGUI::String prompt = line->getText();
    window->input().injectChar(U'墙');
    EXPECT_TRUE(line->isActive()) << "activated by the first key";
    EXPECT_EQ(line->getText(), prompt) << "the key waits until the event returned";
    main->deliverQueuedCharacters();
    window->input().injectChar(U'a');
    EXPECT_EQ(line->getText(), prompt + CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(u8"墙a")));
    // Line editing reaches it through the root window's semantic events; other values do not.
    VORN::SemanticEventArgs back(main->rootWindow());
    back.d_semanticValue = 23;
    EXPECT_TRUE(main->onRootSemantic(back));
    EXPECT_EQ(line->getText(), prompt + CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(u8"墙")));
    VORN::SemanticEventArgs word(main->rootWindow());
    word.d_semanticValue = 8;
    EXPECT_FALSE(main->onRootSemantic(word));
}

}  // namespace
}  // namespace zel::mainwindowtest
