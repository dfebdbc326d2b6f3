#include <gtest/gtest.h>

#include "app/WindowPlacement.h"

namespace zel {
namespace {

TEST(WindowPlacementTest, SavedPositionNeedsAHundredPixelsOnSomeDisplay)
{
    const ScreenArea screen{0, 0, 1920, 1040};
    struct Case {
        int x, y, w, h;
        bool usable;
    };
    const Case cases[] = {
        {100, 100, 400, 300, true},      // wholly inside
        {1870, 100, 400, 300, false},    // 50 px inside the right edge
        {1820, 100, 400, 300, true},     // exactly 100 px inside
        {-300, 100, 400, 300, true},     // 100 px left over at the left edge
        {-301, 100, 400, 300, false},
        {100, 941, 400, 300, false},     // 99 px at the bottom
        {100, -200, 400, 300, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(savedPositionUsable(c.x, c.y, c.w, c.h, {screen}), c.usable) << c.x << "," << c.y;
    // A second display to the right takes what the first refuses.
    EXPECT_TRUE(savedPositionUsable(1870, 100, 400, 300, {screen, ScreenArea{1920, 0, 1280, 1024}}));
    EXPECT_FALSE(savedPositionUsable(100, 100, 400, 300, {}));
}

}  // namespace
}  // namespace zel
