/*
 * Checks the vertical bars of a column: where they start and end, how their ends are shaped, and
 * when bar objects are reused or dropped. Each test builds columns with ColumnStack, adjusts the
 * setting or the shared detail, runs the bar step and reads back the bars still alive. Two further
 * tests call the static position functions directly, without generating bars. Settings have to be
 * changed before the step runs, and the link flag has to be cleared by hand wherever a test wants
 * to see whether a run raises it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ColumnStackFixture.h"
#include "rebar/AnchorPlate.h"

namespace zel {
namespace {

using testing::barTop;
using testing::ColumnStack;
using testing::liveBars;

TEST(ColumnVerticalBars, ConcreteColumnBarsRunFromTheSleeveToAboveTheFloor)
{
    ColumnStack s;
    auto c = s.column(0, 0, 0);
    ColumnStack::verticalBars(*c);
    const auto corner = liveBars(c->verticalCornerBars);
    ASSERT_EQ(corner.size(), 4u);
    EXPECT_EQ(liveBars(c->verticalBSideBars).size(), 4u);
    EXPECT_EQ(liveBars(c->verticalHSideBars).size(), 4u);
    const ColumnSetting2& set = *c->setting;
    const float r = 0.011f;
    const std::string sleeve = set.sleeveNameFor(r);
    const int32_t type = set.verticalBarAnchorType();
    // The bar starts inside its sleeve, so its lower end follows from the sleeve's dimensions,
    // raised by the joint at the column foot.
    const float d = AnchorPlate::sizeFor(r, type, sleeve) - AnchorPlate::dimension16For(r, type, sleeve)
                    + set.onsiteHeightBottom();
    // Length above the body top: the 0.6 floor zone, the next joint and the part that enters the
    // sleeve above. The bar thus ends at 3.0 plus the last two.
    const float cTop = AnchorPlate::dimension20For(r, type, sleeve) + set.onsiteHeightBottom()
                       + (ColumnStack::kStorey - ColumnStack::kHeight);
    for (const auto& bar : corner) {
        EXPECT_NEAR(bar->offset.y, d, 1e-5f);
        EXPECT_NEAR(barTop(*bar), ColumnStack::kHeight + cTop, 1e-4f);
        EXPECT_EQ(bar->endPoints[0].type, 2048);
        EXPECT_EQ(bar->endPoints[1].type, 1);
        EXPECT_FLOAT_EQ(bar->radius, r);
        EXPECT_NEAR(std::fabs(bar->offset.x), std::fabs(bar->offset.z), 1e-5f);
        EXPECT_TRUE(bar->axisSet);
        // The axis stops at the body top, although the bar itself goes on above it.
        EXPECT_NEAR(bar->offset.y + bar->axisEnd.y, ColumnStack::kHeight, 1e-5f);
    }
    EXPECT_EQ(c->barLinkDirty, 1);
    EXPECT_EQ(c->verticalBarsDirty, 0);
}

TEST(ColumnVerticalBars, CavityColumnHasPlainEnds)
{
    ColumnStack s;
    auto c = s.column(0, 0, 0);
    c->setting->mColumnType = 1;
    ColumnStack::verticalBars(*c);
    for (const auto& bar : liveBars(c->verticalCornerBars)) {
        EXPECT_EQ(bar->endPoints[0].type, 1);
        EXPECT_EQ(bar->endPoints[1].type, 1);
        const float cover = c->setting->protectionLayerThickness(), b0 = c->setting->onsiteHeightBottom();
        // Plain ends keep the concrete cover from both ends of the body, so these bars neither
        // enter a sleeve nor pass the floor.
        EXPECT_NEAR(bar->offset.y, cover + b0, 1e-5f);
        EXPECT_NEAR(barTop(*bar), ColumnStack::kHeight - cover, 1e-5f);
    }
}

TEST(ColumnVerticalBars, NoDetailOrNoDetailByteLeavesNoBars)
{
    ColumnStack s;
    auto c = s.column(0, 0, 0);
    ColumnStack::verticalBars(*c);
    // The first run raised this flag. It is cleared so that the second run, which finds no detail
    // to draw, can be seen not to raise it again.
    c->barLinkDirty = 0;
    c->layerColours = 0;
    ColumnStack::verticalBars(*c);
    EXPECT_TRUE(liveBars(c->verticalCornerBars).empty());
    EXPECT_TRUE(liveBars(c->verticalBSideBars).empty());
    EXPECT_EQ(c->barLinkDirty, 0);
}

TEST(ColumnVerticalBars, SameCountReusesBarsAndANewCountResetsThem)
{
    ColumnStack s;
    auto c = s.column(0, 0, 0);
    ColumnStack::verticalBars(*c);
    const auto before = liveBars(c->verticalBSideBars);
    ColumnStack::verticalBars(*c);
    // The vectors compare shared pointers, so the second run must have kept the same bar objects
    // in the same order.
    EXPECT_EQ(liveBars(c->verticalBSideBars), before);
    auto detail = getColumn2DData("Z600");
    // The count includes the corner bars: 5 leaves 3 inner bars on a side, and two opposite sides
    // give the 6 expected below.
    detail->setBSideCount(5);
    detail->relayout();
    ColumnStack::verticalBars(*c);
    EXPECT_EQ(liveBars(c->verticalBSideBars).size(), 6u);
}

TEST(ColumnVerticalBars, TopColumnBendsCornerBarsOnceTowardsZAndStaggersThem)
{
    ColumnStack s;
    auto c = s.column(0, 0, 0);
    c->setting->mIsTopColumn = true;
    ColumnStack::verticalBars(*c);
    // Bars that bend over at the top do not continue into another column, so no linking is
    // requested.
    EXPECT_EQ(c->barLinkDirty, 0);
    const auto corner = liveBars(c->verticalCornerBars);
    ASSERT_EQ(corner.size(), 4u);
    // 2.4 + 0.6 less the cover: the bent bars may use the full storey height apart from the cover.
    const float full = ColumnStack::kHeight + (ColumnStack::kStorey - ColumnStack::kHeight)
                       - c->setting->protectionLayerThickness();
    for (const auto& bar : corner) {
        EXPECT_EQ(bar->endPoints[1].type, 3);
        EXPECT_FLOAT_EQ(bar->endPoints[1].hookDirection.x, 0.0f);
        // The hook points inwards: +z for a bar on the -z side and -z for one on the +z side.
        EXPECT_FLOAT_EQ(bar->endPoints[1].hookDirection.z, bar->offset.z < 0 ? 1.0f : -1.0f);
        // For the corner radius of 0.011 this is 26.5 * 0.011 = 0.2915.
        EXPECT_NEAR(bar->endPoints[1].hookLength, 26.5f * bar->radius, 1e-6f);
        const float top = bar->offset.y + bar->baseLines.front().vertices.back().y;
        if (bar->offset.z < 0) {
            EXPECT_NEAR(top, full, 1e-4f);  // the -z face is bent first, at full height
        } else {
            EXPECT_LT(top, full - 0.03f);  // a +z leg meets the -z legs: lowered
        }
    }
}

TEST(ColumnVerticalBars, TopColumnWithMaskZeroBendsNothing)
{
    ColumnStack s;
    auto c = s.column(0, 0, 0);
    c->setting->mIsTopColumn = true;
    // Without an allowed direction the bars keep plain tops, but the column still counts as a top
    // column and asks for no linking.
    c->setting->mTopRbExtendDirMsk = 0;
    ColumnStack::verticalBars(*c);
    for (const auto& bar : liveBars(c->verticalCornerBars)) EXPECT_EQ(bar->endPoints[1].type, 1);
    EXPECT_EQ(c->barLinkDirty, 0);
}

TEST(ColumnVerticalBars, RebuildingBarsAsksTheColumnBelowToLinkAgain)
{
    ColumnStack s;
    auto lower = s.column(0, 0, 0);
    auto upper = s.column(1, 0, 0);
    // Adding the upper column may already have raised this, so it is cleared to make sure the bar
    // step is what sets it.
    lower->barLinkDirty = 0;
    ColumnStack::verticalBars(*upper);
    EXPECT_EQ(lower->barLinkDirty, 1);
}

TEST(ColumnBarPositions, LargerBarsBelowWidenTheSharedGrid)
{
    ColumnStack s;
    s.detail("Z600B", 0.6f, 0.6f, 0.0125f, 0.0125f);
    auto lower = s.column(0, 0, 0, "Z600B");
    auto upper = s.column(1, 0, 0);
    float rc = 0, rb = 0, rh = 0;
    const ColumnBarPositions withBelow = Column2::computeBarPositions(*upper, rc, rb, rh);
    // The larger radius of the two stacked columns wins: 0.0125 from below against 0.011 of the
    // upper column's own detail.
    EXPECT_FLOAT_EQ(rc, 0.0125f);
    EXPECT_FLOAT_EQ(rb, 0.0125f);
    float rc0 = 0, rb0 = 0, rh0 = 0;
    const ColumnBarPositions lowerOwn = Column2::computeBarPositions(*lower, rc0, rb0, rh0);
    ASSERT_FALSE(withBelow.corner.empty());
    // Upper corner bars stand where the lower ones stand.
    EXPECT_NEAR(withBelow.corner[0][0].x, lowerOwn.corner[0][0].x, 1e-6f);
    // A cavity column above does not take the grid of a concrete column below.
    upper->setting->mColumnType = 1;
    const ColumnBarPositions cavity = Column2::computeBarPositions(*upper, rc, rb, rh);
    EXPECT_FLOAT_EQ(rc, 0.011f);
    // With its own 0.011 bars the cavity column gets its own grid, so its first corner bar no
    // longer stands over the lower one.
    EXPECT_NE(cavity.corner[0][0].x, lowerOwn.corner[0][0].x);
}

TEST(ColumnBarPositions, WithoutDetailNothing)
{
    ColumnStack s;
    auto c = s.column(0, 0, 0, "missing");
    // Started at 1 rather than 0, so that the check can tell an untouched output from one that was
    // reset.
    float rc = 1, rb = 1, rh = 1;
    const ColumnBarPositions p = Column2::computeBarPositions(*c, rc, rb, rh);
    EXPECT_TRUE(p.corner.empty() && p.bSide.empty() && p.hSide.empty());
    EXPECT_FLOAT_EQ(rc, 1.0f);
    auto other = s.column(1, 0, 0);
    // Pairing needs positions on both floors; with no detail for the lower column there is nothing
    // to match.
    EXPECT_TRUE(Column2::pairStackedBars(other.get(), c.get()).empty());
}

}  // namespace
}  // namespace zel
