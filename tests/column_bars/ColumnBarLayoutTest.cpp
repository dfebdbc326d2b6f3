/*
 * Checks how pairBarLayers matches the bars of an upper column, its first argument, with those of
 * the lower column, its second. The tests build layers by hand or from squares of four bars and
 * read the records returned: r1, x1 and z1 belong to the lower bar, r2, x2 and z2 to the upper
 * one. A radius of 0 marks a side without a partner, so records are told apart by radius or
 * position and not by their order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "column/ColumnBarLayout.h"

namespace zel {
namespace {

ColumnBarLayer square(float half, float radius)
{
    ColumnBarLayer layer;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {-half, half}, {half, half}}) {
        ColumnBarItem item;
        item.radius = radius;
        item.x = x;
        item.z = z;
        layer.push_back(item);
    }
    return layer;
}

TEST(ColumnBarPairing, SamePositionsPairOneToOne)
{
    // The two radii differ so that swapped sides would show.
    const auto pairs = pairBarLayers({square(0.25f, 0.01f)}, {square(0.25f, 0.011f)});
    ASSERT_EQ(pairs.size(), 4u);
    for (const BarPairRecord& p : pairs) {
        EXPECT_FLOAT_EQ(p.r1, 0.011f);
        EXPECT_FLOAT_EQ(p.r2, 0.01f);
        EXPECT_FLOAT_EQ(p.x1, p.x2);
        EXPECT_FLOAT_EQ(p.z1, p.z2);
    }
}

TEST(ColumnBarPairing, LowerBarsWithoutPartnerKeepAnEmptyUpperSide)
{
    ColumnBarLayer lower = square(0.25f, 0.01f);
    // Eight lower bars now face four upper ones; the inner four at 0.1 must be the ones left over,
    // not bars of the outer square.
    for (const ColumnBarItem& item : square(0.1f, 0.01f)) lower.push_back(item);
    const auto pairs = pairBarLayers({square(0.25f, 0.01f)}, {lower});
    int both = 0, lowerOnly = 0;
    for (const BarPairRecord& p : pairs) {
        if (p.r1 > 0 && p.r2 > 0) {
            ++both;
            EXPECT_NEAR(std::fabs(p.x1), 0.25f, 1e-6f);
        } else if (p.r1 > 0) {
            ++lowerOnly;
            EXPECT_EQ(p.r2, 0.0f);
            EXPECT_NEAR(std::fabs(p.x1), 0.1f, 1e-6f);
        }
    }
    EXPECT_EQ(both, 4);
    EXPECT_EQ(lowerOnly, 4);
}

TEST(ColumnBarPairing, UpperBarWithoutPartner)
{
    ColumnBarLayer upper = square(0.25f, 0.01f);
    ColumnBarItem extra;
    // No other bar has this radius, so r2 shows that the unpaired record is the extra bar.
    extra.radius = 0.008f;
    extra.x = 0;
    extra.z = -0.25f;
    upper.push_back(extra);
    const auto pairs = pairBarLayers({upper}, {square(0.25f, 0.01f)});
    bool found = false;
    for (const BarPairRecord& p : pairs)
        if (p.r1 == 0) {
            found = true;
            EXPECT_FLOAT_EQ(p.r2, 0.008f);
            EXPECT_FLOAT_EQ(p.z2, -0.25f);
        }
    EXPECT_TRUE(found);
}

TEST(ColumnBarPairing, ContestedBarGoesToTheItemThatLosesMostWithoutIt)
{
    // Upper bars at 0 and 0.1, lower bars at 0.06 and 0.2: both lower bars are nearest to the
    // upper bar at 0.1; giving it to the bar at 0.2 costs 0.16 in all, to the bar at 0.06 0.24.
    ColumnBarLayer upper, lower;
    // The braces fill the members in order, with radius, x and z last; all bars lie on z = 0, so
    // distances are differences in x.
    for (float x : {0.0f, 0.1f}) upper.push_back({{}, 0.01f, x, 0});
    for (float x : {0.06f, 0.2f}) lower.push_back({{}, 0.01f, x, 0});
    const auto pairs = pairBarLayers({upper}, {lower});
    ASSERT_EQ(pairs.size(), 2u);
    for (const BarPairRecord& p : pairs) {
        if (std::fabs(p.x1 - 0.2f) < 1e-6f) {
            EXPECT_NEAR(p.x2, 0.1f, 1e-6f);
        } else {
            EXPECT_NEAR(p.x1, 0.06f, 1e-6f);
            EXPECT_NEAR(p.x2, 0.0f, 1e-6f);
        }
    }
}

TEST(ColumnBarPairing, EmptySidesGiveNothing)
{
    // A wholly empty side gives no records at all, unlike a single bar without a partner, which
    // still gets one.
    EXPECT_TRUE(pairBarLayers({}, {square(0.2f, 0.01f)}).empty());
    EXPECT_TRUE(pairBarLayers({square(0.2f, 0.01f)}, {}).empty());
}

}  // namespace
}  // namespace zel
