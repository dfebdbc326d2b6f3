// The main window's interaction modes and key handling: the mode word after scripted mode
// changes, cycle picking through overlapping objects, the modifier keys and focus loss, and the
// characters typed over the window that reach the command line.
#include "MainWindowFixture.h"

#include "render/CollisionManager3.h"

namespace zel::mainwindowtest {
namespace {

using MainWindowModes = MainWindowFixture;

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
    CEGUI::Editbox* line = static_cast<CEGUI::Editbox*>(
        CEGUI::WindowManager::getSingleton().createWindow("centre/Editbox", "input_text"));
    main->rootWindow()->addChild(line);
    line->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 200), CEGUI::UDim(0, 20)));
    main->rootWindow()->subscribeEvent(CEGUI::Window::EventCharacterKey,
                                       CEGUI::Event::Subscriber(&GUI_Main::onCharacterKey, main.get()));
    main->setVisible(true);
    main->rootWindow()->activate();
    ASSERT_FALSE(line->isActive());
    window->input().injectChar(U'墙');
    EXPECT_TRUE(line->isActive()) << "activated by the first key";
    EXPECT_EQ(line->getText(), "") << "the key waits until the event returned";
    main->deliverQueuedCharacters();
    window->input().injectChar(U'a');
    EXPECT_EQ(line->getText(), CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(u8"墙a")));
}

}  // namespace
}  // namespace zel::mainwindowtest
