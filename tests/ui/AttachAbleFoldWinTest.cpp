// The fold-window base of the member settings panels with a fake owner: the stack of fold windows
// is made once, attached behind the root window in list order, detached, shown and hidden as a
// whole, and every fold or unfold asks the owner to lay out again.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestFixture.h"
#include "ui/GUI_AttachAbleFoldWin.h"
#include "ui/Widget_FoldWin.h"

namespace zel {
namespace {

class FakeOwner : public GUI_Base {
public:
    void handleId(uint32_t id) override { ids.push_back(id); }
    std::vector<uint32_t> ids;
};

class Panel : public GUI_AttachAbleFoldWin {};

class AttachAbleFoldWin : public testsupport::GuiTestFixture {};

TEST_F(AttachAbleFoldWin, EnsureAttachDetachAndVisibility)
{
    Panel panel;
    panel.ensureFoldWindows(0);
    EXPECT_TRUE(panel.foldWindows().empty());
    EXPECT_EQ(panel.rootWindow(), nullptr);

    panel.ensureFoldWindows(3);
    ASSERT_EQ(panel.foldWindows().size(), 3u);
    EXPECT_EQ(panel.rootWindow(), panel.foldWindows()[0]->outer);
    // Not above the count: nothing made, the root set to the first fold window again.
    panel.setRootWindow(nullptr);
    panel.ensureFoldWindows(2);
    EXPECT_EQ(panel.foldWindows().size(), 3u);
    EXPECT_EQ(panel.rootWindow(), panel.foldWindows()[0]->outer);

    // Folding without an owner changes only that fold window.
    panel.foldWindows()[1]->fold();

    // Detach while hanging nowhere: nothing.
    panel.detach();
    EXPECT_EQ(panel.foldWindows()[0]->outer->getParent(), nullptr);

    CEGUI::Window* area = make("DefaultWindow", 0, 0, 300, 500);
    make("DefaultWindow", 0, 0, 10, 10, area);
    FakeOwner owner;
    panel.attach(area, &owner);
    ASSERT_EQ(area->getChildCount(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(area->getChildAtIdx(1 + i), panel.foldWindows()[i]->outer) << i;
    EXPECT_EQ(panel.owner(), &owner);

    // Every fold and unfold asks the owner for a layout.
    panel.foldWindows()[2]->fold();
    panel.foldWindows()[2]->unfold();
    EXPECT_EQ(owner.ids, (std::vector<uint32_t>{0, 0}));

    panel.setVisible(false);
    for (Widget_FoldWin* fold : panel.foldWindows())
        EXPECT_FALSE(fold->outer->isVisible());
    panel.setVisible(true);
    for (Widget_FoldWin* fold : panel.foldWindows())
        EXPECT_TRUE(fold->outer->isVisible());

    panel.detach();
    EXPECT_EQ(area->getChildCount(), 1u);
    EXPECT_EQ(panel.owner(), nullptr);
    EXPECT_TRUE(owner.children().empty());
    // Destroying the panel leaves the fold windows' windows to the window tree.
    std::vector<CEGUI::Window*> windows;
    for (Widget_FoldWin* fold : panel.foldWindows())
        windows.push_back(fold->outer);
    for (CEGUI::Window* window : windows)
        area->addChild(window);
}

TEST_F(AttachAbleFoldWin, NestedFoldWindowsLeaveTheirParentOnDestruction)
{
    CEGUI::Window* area = make("DefaultWindow", 0, 0, 300, 500);
    auto* outer = new Widget_FoldWin(u"outer");
    auto* nested = new Widget_FoldWin(u"nested");
    outer->nestedFoldWins.push_back(nested);
    area->addChild(nested->outer);
    CEGUI::Window* nestedWindow = nested->outer;
    CEGUI::Window* outerWindow = outer->outer;
    delete outer;
    EXPECT_EQ(nestedWindow->getParent(), nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(nestedWindow);
    CEGUI::WindowManager::getSingleton().destroyWindow(outerWindow);
}

}  // namespace
}  // namespace zel
