// Scroll, grid and fold containers: the stacking and scroll-step arithmetic, the grid columns, and
// a fold section from its layout folding to its title.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_AutoScrollXY.h"
#include "ui/Widget_FoldWin.h"

namespace zel::widgettest {
namespace {

using ScrollFold = WidgetFixture;

// Checks layout numbers for the containers, first through free functions and then on real windows.
// The live tests attach a container to a panel of known size, add boxes of known height and read
// back positions, total height and the state of the scroll strip. Adding or removing a child is
// expected to redo the layout at once, since the tests read the results without asking for it. The
// fold test goes on to click the title button and compare the outer height in both states.
TEST(ScrollArithmetic, StepsAndColumns)
{
    // The first argument is the content height, the second the view height. The values fit one
    // step plus the overflow divided by 40 and rounded to nearest: 59 gives 1 + 1, 60 gives 1 + 2,
    // 125 gives 1 + 3. Content that fits still has one step.
    EXPECT_EQ(autoScrollSteps(100 + 125, 100), 4);
    EXPECT_EQ(autoScrollSteps(100, 100), 1);
    EXPECT_EQ(autoScrollSteps(50, 100), 1);
    EXPECT_EQ(autoScrollSteps(100 + 59, 100), 2);
    EXPECT_EQ(autoScrollSteps(100 + 60, 100), 3);
    // An exact fit does not count in full: 500 px holds 4 columns of 100, not 5, while 230 px
    // holds 2.
    EXPECT_EQ(gridColumns(500, 100), 4);
    EXPECT_EQ(gridColumns(100, 100), 1);  // no column fits: one
    EXPECT_EQ(gridColumns(230, 100), 2);
}

// Returns a window without a parent; the container it is added to takes it from there. The width
// of 80 is a starting value that the stack replaces with the full width.
CEGUI::Window* box(float h)
{
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage");
    window->setSize(CEGUI::USize(CEGUI::UDim(0, 80), CEGUI::UDim(0, h)));
    return window;
}

TEST_F(ScrollFold, ChildrenStackOverlappingByOnePixel)
{
    Widget_AutoScroll scroll;
    scroll.attachTo(panel(0, 0, 200, 40));
    for (int i = 0; i < 3; ++i)
        scroll.addChild(box(20));
    ASSERT_EQ(scroll.content->getChildCount(), 3u);
    EXPECT_FLOAT_EQ(scroll.content->getChildAtIdx(0)->getYPosition().d_offset, 0);
    // A child starts one pixel above the previous bottom: 20 - 1 = 19, then 19 + 19 = 38, and the
    // last one ends at 38 + 20 = 58. That exceeds the 40 px view, so the strip shows.
    EXPECT_FLOAT_EQ(scroll.content->getChildAtIdx(1)->getYPosition().d_offset, 19);
    EXPECT_FLOAT_EQ(scroll.content->getChildAtIdx(2)->getYPosition().d_offset, 38);
    EXPECT_FLOAT_EQ(scroll.content->getChildAtIdx(0)->getWidth().d_scale, 1.0f);
    EXPECT_TRUE(scroll.scrollStrip->isVisible());
    EXPECT_FLOAT_EQ(scroll.content->getHeight().d_offset, 58 + scroll.bottomSpace);
    EXPECT_EQ(scroll.scrollSteps, 2);
    // The last step shows the bottom of the content.
    auto* bar = static_cast<CEGUI::Scrollbar*>(scroll.scrollbar);
    // Nothing but the position is set here, so the content has to follow the scrollbar's change.
    // At the last step it is shifted up by its height minus the view's 40 px.
    bar->setScrollPosition(2);
    EXPECT_FLOAT_EQ(scroll.content->getYPosition().d_offset, -(58 + scroll.bottomSpace - 40));
    // Removing children fits the view again.
    EXPECT_TRUE(scroll.removeChild(scroll.content->getChildAtIdx(2)));
    EXPECT_TRUE(scroll.removeChild(scroll.content->getChildAtIdx(1)));
    EXPECT_FALSE(scroll.scrollStrip->isVisible());
    EXPECT_EQ(scroll.scrollSteps, 1);
    EXPECT_FALSE(scroll.removeChild(nullptr));
}

TEST_F(ScrollFold, DisabledInsteadOfHiddenWhenShort)
{
    Widget_AutoScroll scroll;
    // Set before attachTo and before any child is added, so every layout in this test sees it.
    scroll.disableInsteadOfHide = true;
    scroll.attachTo(panel(0, 0, 200, 300));
    // Position 1 is requested first; adding a child that fits must then leave the bar at 0, as a
    // disabled bar could not be scrolled back by hand.
    static_cast<CEGUI::Scrollbar*>(scroll.scrollbar)->setScrollPosition(1);
    scroll.addChild(box(20));
    EXPECT_TRUE(scroll.scrollStrip->isVisible());
    EXPECT_TRUE(scroll.scrollStrip->isDisabled());
    EXPECT_FLOAT_EQ(static_cast<CEGUI::Scrollbar*>(scroll.scrollbar)->getScrollPosition(), 0);
}

TEST_F(ScrollFold, GridPlacesEqualWindowsInColumns)
{
    Widget_AutoScrollXY grid;
    grid.attachTo(panel(0, 0, 500, 200));
    for (int i = 0; i < 6; ++i) {
        CEGUI::Window* w = box(50);
        // Overrides the 80 px from box before the window is added, so the columns are worked out
        // for 100 px.
        w->setWidth(CEGUI::UDim(0, 100));
        grid.addChild(w);
    }
    // Four columns of 100 px; the second row starts one pixel up from the first row's bottom.
    EXPECT_FLOAT_EQ(grid.content->getChildAtIdx(3)->getXPosition().d_offset, 300);
    EXPECT_FLOAT_EQ(grid.content->getChildAtIdx(4)->getXPosition().d_offset, 0);
    // Child 4 wraps to the second row at 50 - 1 = 49. The rows end at 99, well within the 200 px
    // view, so no strip is needed.
    EXPECT_FLOAT_EQ(grid.content->getChildAtIdx(4)->getYPosition().d_offset, 49);
    EXPECT_FALSE(grid.scrollStrip->isVisible());
    EXPECT_TRUE(grid.removeAllChildren());
    EXPECT_EQ(grid.content->getChildCount(), 0u);
}

TEST_F(ScrollFold, FoldWindowFoldsToItsTitle)
{
    Widget_FoldWin fold(u"钢筋设置");
    fold.attachTo(panel(0, 0, 300, 400));
    EXPECT_EQ(std::string(fold.title->getText().c_str()), "钢筋设置");
    EXPECT_GT(fold.titleHeight, 0);
    int toggles = 0;
    fold.addToggleHandler([&] { ++toggles; });
    fold.addContent(box(40));
    fold.addContent(box(30));
    // Fold content stacks without the one pixel overlap of the scroll list: the second box starts
    // at exactly 40 and the total is 40 + 30 = 70.
    EXPECT_FLOAT_EQ(fold.content->getChildAtIdx(1)->getYPosition().d_offset, 40);
    EXPECT_FLOAT_EQ(fold.outer->getHeight().d_offset, 70 + fold.titleHeight);
    click(centreOf(fold.foldButton));
    EXPECT_FALSE(fold.content->isVisible());
    // Folding hides the content and shrinks the outer window to its title, so whatever lies below
    // can move up; unfolding must restore the full 70 px.
    EXPECT_FLOAT_EQ(fold.outer->getHeight().d_offset, fold.titleHeight);
    EXPECT_EQ(fold.foldButton->getProperty("Image"), "centre/List_closed");
    click(centreOf(fold.foldButton));
    EXPECT_TRUE(fold.content->isVisible());
    EXPECT_FLOAT_EQ(fold.outer->getHeight().d_offset, 70 + fold.titleHeight);
    // One call for each click; adding content does not count as a toggle.
    EXPECT_EQ(toggles, 2);
    // Names stay unique: a second section from the same layout.
    // The outer fold window owns its nested ones and deletes them with itself.
    auto* second = new Widget_FoldWin(u"第二");
    EXPECT_NE(second->outer->getName(), fold.outer->getName());
    fold.nestedFoldWins.push_back(second);
    second->attachTo(fold.content);
    // The second section came in through its own attachTo, not through addContent, so the outer
    // layout is asked for explicitly.
    fold.relayout();
}

}  // namespace
}  // namespace zel::widgettest
