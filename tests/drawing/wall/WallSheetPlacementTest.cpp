// Where the wall sheet puts its section views and cut sections, over sizes chosen by the test:
// one table of the rows and columns rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/wall/WallSheetPlacement.h"
#include "wall/WallStatistics.h"

using namespace zel;

namespace {

using Line = std::pair<VORN::Vector3, VORN::Vector3>;

// A horizontal cut of that length at x0, or a vertical one of that height at y0.
Line across(float x0, float length) { return {{x0, 1, 0}, {x0 + length, 1, 0}}; }
// The placement works with the middle of the cut: upright(0, 2) under a column top of 6 is
// expected at 6 - 2 / 2 = 5.
Line upright(float y0, float height) { return {{1, y0, 0}, {1, y0 + height, 0}}; }

// One call of the drawer as the placement made it. The cut's end points are not kept here; the
// test stores the first point's y separately.
struct Call {
    float x, y, z;
    int number, flags;
    bool large;
};

// One row of the table. The four lists stand in the order in which they are placed and numbered,
// so the expected calls follow the same order.
struct Case {
    const char* name;
    std::vector<Line> largeH, smallH;
    std::vector<BarMarkLine> largeV;
    std::vector<Line> smallV;
    // Lowers the large horizontal cuts after the first: with 0.5 and a first height of 1, the
    // second goes to 5 - 1.2 - 0.5 = 3.3.
    float windowPlateDrop;
    // The last size stands in until a cut has been drawn: a first small cut too wide for its row
    // moves down by 0.7 + 0.8, from -2 to -3.5.
    VORN::Vector2 elevation, lastSize;
    // Each returned size feeds into the places that follow, so a case needs one entry per expected
    // call.
    std::vector<VORN::Vector2> sizes;  // what the drawer returns, call by call
    std::vector<Call> expected;
};

// The kind reappears in the low bits of the expected flags, 8 as 0x608. The ends differ in y, 0
// and 2.9, so the test can tell which one was passed first.
BarMarkLine mark(uint16_t kind, float x)
{
    BarMarkLine line;
    line.kind = kind;
    line.bottom = {x, 0, 0};
    line.top = {x, 2.9f, 0};
    return line;
}

}  // namespace

// Runs each case through a drawer that draws nothing: it records the call and answers with the
// case's next size, so the placement rules are tested without a wall or a document.
TEST(WallSheetPlacementTest, CutSectionsInRowsAndColumns)
{
    // The areas lie far apart, at x 10, 20 and 30, so a cut put in the wrong area shows in its
    // coordinates.
    WallCutAreas areas;
    areas.largeHorizontal = {10, 5, 0.5f};
    areas.smallHorizontalY = -2;
    areas.largeVertical = {20, 5, 0.5f};
    areas.smallVerticalX = 30;
    areas.smallVerticalTop = 6;
    areas.origin = {0, 0, 0.5f};

    // Cuts side by side step by the last width plus 0.8: 20 + 0.5 + 0.8 = 21.3. A new row drops by
    // the last height plus 0.8: -2 - 1.5 - 0.8 = -4.3. Small horizontal cuts begin at the last
    // large cut's left end, 10 - 6 / 2 = 7, which puts the middle of a 2 long cut at 8.
    const std::vector<Case> cases = {
        {"three large horizontal cuts: the second and third 1.2 x the first's height lower",
         {across(0, 6), across(0, 6), across(0, 6)}, {}, {}, {}, 0.0f, {10, 5}, {0, 0},
         {{6.5f, 1.0f}, {6.5f, 2.0f}, {6.5f, 3.0f}},
         {{10, 5, 0.5f, 1, 0x2500, true}, {10, 3.8f, 0.5f, 2, 0x8500, true}, {10, 3.8f, 0.5f, 3, 0x8500, true}}},
        {"window plates lower them by the bulge as well",
         {across(0, 6), across(0, 6)}, {}, {}, {}, 0.5f, {10, 5}, {0, 0}, {{6.5f, 1.0f}, {6.5f, 2.0f}},
         {{10, 5, 0.5f, 1, 0x2500, true}, {10, 3.3f, 0.5f, 2, 0x8500, true}}},
        {"small horizontal cuts wrap into a new row by the last cut's height",
         {}, {across(0, 3), across(3, 3), across(6, 3)}, {}, {}, 0.0f, {10, 5}, {1, 0.7f},
         {{2, 1.5f}, {2, 1.5f}, {2, 1.5f}},
         {{1.5f, -2, 0.5f, 1, 0x100, false}, {5, -2, 0.5f, 2, 0x100, false}, {1.5f, -4.3f, 0.5f, 3, 0x100, false}}},
        {"a first small cut wider than the row starts a new row (the first stays empty)",
         {}, {across(0, 3)}, {}, {}, 0.0f, {2, 5}, {1, 0.7f}, {{2, 1.5f}},
         {{1.5f, -3.5f, 0.5f, 1, 0x100, false}}},
        {"the rows start under the last large cut's left end",
         {across(1, 6)}, {across(0, 2)}, {}, {}, 0.0f, {10, 5}, {0, 0}, {{6.5f, 1.0f}, {1, 1}},
         {{10, 5, 0.5f, 1, 0x2500, true}, {8, -2, 0.5f, 2, 0x100, false}}},
        {"large vertical cuts side by side, second point first, their kind in the flags",
         {}, {}, {mark(1, 0.5f), mark(8, 2.5f)}, {}, 0.0f, {10, 5}, {0, 0}, {{0.5f, 3}, {0.7f, 3}},
         {{20, 5, 0.5f, 1, 0x601, true}, {21.3f, 5, 0.5f, 2, 0x608, true}}},
        {"small vertical cuts fill columns from the top and move right by the last width",
         {}, {}, {}, {upright(0, 2), upright(0, 2), upright(0, 2)}, 0.0f, {10, 5}, {0.4f, 0.2f},
         {{0.6f, 0.5f}, {0.6f, 0.5f}, {0.6f, 0.5f}},
         {{30, 5, 0.5f, 1, 0x200, false}, {31.4f, 5, 0.5f, 2, 0x200, false}, {32.8f, 5, 0.5f, 3, 0x200, false}}},
        {"one running number across the four lists",
         {across(0, 6), across(0, 6)}, {}, {mark(2, 1)}, {upright(0, 1)}, 0.0f, {10, 5}, {0, 0},
         {{6.5f, 1}, {6.5f, 1}, {0.5f, 3}, {0.5f, 0.4f}},
         {{10, 5, 0.5f, 1, 0x2500, true}, {10, 3.8f, 0.5f, 2, 0x8500, true}, {20, 5, 0.5f, 3, 0x602, true},
          {30, 5.5f, 0.5f, 4, 0x200, false}}},
        {"empty lists draw nothing and keep the last size", {}, {}, {}, {}, 0.0f, {10, 5}, {1, 2}, {}, {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The areas are shared by the cases, so the drop is set anew for each one and does not
        // carry over.
        areas.windowPlateDrop = c.windowPlateDrop;
        std::vector<Call> calls;
        std::vector<float> firstPointY;
        const VORN::Vector2 last = placeWallCutSections(
            c.largeH, c.smallH, c.largeV, c.smallV, areas, c.elevation, c.lastSize,
            [&](const VORN::Vector3& at, const VORN::Vector3& a, const VORN::Vector3&, int n, int flags, bool large) {
                calls.push_back({at.x, at.y, at.z, n, flags, large});
                firstPointY.push_back(a.y);
                // A call beyond the listed sizes gets a zero size instead of an index past the
                // end, and the count check below then reports it.
                return calls.size() <= c.sizes.size() ? c.sizes[calls.size() - 1] : VORN::Vector2(0, 0);
            });
        // The loops below index both lists by position, so a differing count ends the whole test
        // here, later cases included.
        ASSERT_EQ(calls.size(), c.expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(calls[i].x, c.expected[i].x, 1e-5f);
            EXPECT_NEAR(calls[i].y, c.expected[i].y, 1e-5f);
            EXPECT_NEAR(calls[i].z, c.expected[i].z, 1e-6f);
            EXPECT_EQ(calls[i].number, c.expected[i].number);
            EXPECT_EQ(calls[i].flags, c.expected[i].flags);
            EXPECT_EQ(calls[i].large, c.expected[i].large);
        }
        // The large vertical cuts come after both horizontal lists, hence the offset; in the case
        // with all numbering it is 2 + 0.
        for (size_t i = 0; i < c.largeV.size(); ++i)  // the bottom point goes first
            EXPECT_EQ(firstPointY[c.largeH.size() + c.smallH.size() + i], 0.0f);
        if (c.sizes.empty()) {
            EXPECT_EQ(last, c.lastSize);
        }
    }
}

// The drawer's sizes grow from view to view, so each step shows which width it was taken from.
TEST(WallSheetPlacementTest, SectionViewsAdvanceByTwiceTheirWidth)
{
    const std::vector<Line> lines = {{{1, 0, 0}, {1, 2, 0}}, {{3, 0, 0}, {3, 2, 0}}, {{5, 0, 0}, {5, 2, 0}}};
    // One size per line, since the drawer picks its answer by the number of calls so far.
    const std::vector<VORN::Vector2> sizes = {{1, 3}, {2, 3}, {3, 3}};
    std::vector<VORN::Vector3> at, middles;
    std::vector<int> numbers;
    const VORN::Vector2 last = placeWallSectionViews(lines, {4, 7, 0.5f}, {9, 9},
                                                     [&](const VORN::Vector3& p, const VORN::Vector3& m, int j) {
                                                         at.push_back(p);
                                                         middles.push_back(m);
                                                         numbers.push_back(j);
                                                         return sizes[at.size() - 1];
                                                     });
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], VORN::Vector3(4, 7, 0.5f));
    EXPECT_EQ(at[1], VORN::Vector3(6, 7, 0.5f));
    // Each step is twice the width of the view just drawn: 4 + 2 x 1 = 6, then 6 + 2 x 2 = 10.
    EXPECT_EQ(at[2], VORN::Vector3(10, 7, 0.5f));
    EXPECT_EQ(middles[1], VORN::Vector3(3, 1, 0));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    // The size returned for the last view comes back, not the {9, 9} passed in.
    EXPECT_EQ(last, VORN::Vector2(3, 3));
    // No section line: nothing drawn, the size before is kept.
    EXPECT_EQ(placeWallSectionViews({}, {4, 7, 0}, {9, 9}, nullptr), VORN::Vector2(9, 9));
}
