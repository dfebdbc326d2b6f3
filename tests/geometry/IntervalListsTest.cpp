#include "geometry/IntervalLists.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zel;

namespace {

void expectRanges(const IntervalList& got, const IntervalList& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].min, want[i].min, 1e-6) << "range " << i;
        EXPECT_NEAR(got[i].max, want[i].max, 1e-6) << "range " << i;
    }
}

void expectPositions(const std::vector<float>& got, const std::vector<float>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "position " << i;
}

}  // namespace

TEST(IntervalListsTest, Merge)
{
    const struct {
        IntervalList in;
        float gap;
        IntervalList out;
    } cases[] = {
        {{{0, 1}, {1, 2}}, 0, {{0, 2}}},                 // touching ranges join
        {{{0, 1}, {1.1f, 2}}, 0, {{0, 1}, {1.1f, 2}}},
        {{{0, 1}, {1.1f, 2}}, 0.2f, {{0, 2}}},
        {{{0, 3}, {1, 2}, {5, 6}}, 0, {{0, 3}, {5, 6}}},  // contained range
        {{}, 1, {}},
    };
    for (const auto& c : cases) expectRanges(mergeIntervals(c.in, c.gap), c.out);
}

TEST(IntervalListsTest, Union)
{
    const struct {
        IntervalList a, b;
        float gap;
        IntervalList out;
    } cases[] = {
        {{{0, 1}, {4, 5}}, {{0.5f, 4.5f}}, 0, {{0, 5}}},
        {{}, {{0, 1}, {1.1f, 2}}, 0.5f, {{0, 1}, {1.1f, 2}}},  // no gap closing with A empty
        {{{0, 1}, {1.1f, 2}}, {}, 0.5f, {{0, 1}, {1.1f, 2}}},
        {{{2, 3}}, {{0, 1}, {4, 5}}, 0, {{0, 1}, {2, 3}, {4, 5}}},  // inserted between
        {{{6, 7}}, {{0, 1}}, 0, {{0, 1}, {6, 7}}},                  // appended
        {{{0.5f, 4.2f}}, {{0, 1}, {2, 3}, {4, 5}}, 0, {{0, 5}}},     // swallows up to q
        {{{0.5f, 3.5f}}, {{0, 1}, {2, 3}, {4, 5}}, 0, {{0, 3.5f}, {4, 5}}},  // q steps back
        {{{0.5f, 9}}, {{0, 1}, {2, 3}}, 0, {{0, 9}}},                 // beyond the last
        {{{2, 3}}, {{0, 1}, {4, 5}}, 1, {{0, 5}}},
    };
    for (const auto& c : cases) expectRanges(unionIntervalLists(c.a, c.b, c.gap), c.out);
}

TEST(IntervalListsTest, IntersectAndSubtract)
{
    expectRanges(intersectIntervalLists({{5, 20}}, {{0, 10}, {30, 40}}), {{5, 10}});
    expectRanges(intersectIntervalLists({{5, 20}}, {{20.5f, 30}}), {});
    expectRanges(intersectIntervalLists({{5, 20}}, {{0, 6}, {8, 9}, {19, 25}}), {{5, 6}, {8, 9}, {19, 20}});
    // A range of B touching p at p.max gives a zero-length range.
    expectRanges(intersectIntervalLists({{5, 20}}, {{20, 20.5f}}), {{20, 20}});
    expectRanges(intersectIntervalLists({{20, 25}}, {{10, 20}}), {});
    expectRanges(intersectIntervalLists({{5, 20}}, {{19.99f, 20}}), {{19.99f, 20}});

    expectRanges(subtractIntervals({{5, 20}}, {{0, 10}, {30, 40}}), {{10, 20}});
    expectRanges(subtractIntervals({{5, 20}}, {{8, 12}, {15, 18}}), {{5, 8}, {12, 15}, {18, 20}});
    expectRanges(subtractIntervals({{5, 20}}, {{30, 40}}), {{5, 20}});
    expectRanges(subtractIntervals({{5, 20}}, {{0, 30}}), {});
    expectRanges(subtractIntervals({{0, 1}, {2, 3}}, {{0.5f, 2.5f}}), {{0, 0.5f}, {2.5f, 3}});
}

TEST(IntervalListsTest, IntersectWithin)
{
    // p ends within x beyond r: kept up to p.max.
    expectRanges(intersectIntervalListsWithin({{5, 10.05f}}, {{0, 10}}, 0.1f), {{5, 10.05f}});
    expectRanges(intersectIntervalListsWithin({{0, 1}}, {{1.5f, 3}}, 0.1f), {});
    // Several ranges of B inside p.
    expectRanges(intersectIntervalListsWithin({{0, 10}}, {{1, 2}, {3, 4}, {9.95f, 12}}, 0.1f), {{1, 2}, {3, 4}});
}

// The worked example: a = 0, b = 1, spacing 0.3 (four gaps).
TEST(IntervalListsTest, BarPositionsWorkedExample)
{
    const struct {
        int mode;
        float ratio;
        std::vector<float> positions;
    } cases[] = {
        {0, 0, {0, 0.2f, 0.5f, 0.8f, 1}},
        {0, 0.5f, {0, 0.05f, 0.35f, 0.65f, 0.95f, 1}},
        {0, 0.75f, {0, 0.2f, 0.5f, 0.8f, 1}},  // 0.2 is below 0.225: no extra bar
        {-1, 0, {0, 0.1f, 0.4f, 0.7f, 1}},
        {1, 0, {0, 0.3f, 0.6f, 0.9f, 1}},
        {2, 0, {0, 0.3f, 0.7f, 0.9f, 1}},
        {3, 0, {0, 0.3f, 0.7f, 0.6f, 0.9f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        expectPositions(distributeBarPositions(0, 1, 0.3f, c.mode, c.ratio), c.positions);
    }
    // Even count: mode 2 moves both middle bars by half the remainder (a = 0, b = 0.8, c = 0.3,
    // three gaps, remainder 0.2).
    expectPositions(distributeBarPositions(0, 0.8f, 0.3f, 2, 0), {0, 0.4f, 0.7f, 0.8f});
    expectPositions(distributeBarPositions(0, 0.8f, 0.3f, 3, 0), {0, 0.3f, 0.5f, 0.6f, 0.8f});
}

TEST(IntervalListsTest, BarPositionsShortSpans)
{
    EXPECT_TRUE(distributeBarPositions(0, 1, 5, 0, 0).empty());  // e = 0.2 c
    expectPositions(distributeBarPositions(0, 1.01f, 5, 0, 0), {0, 1.01f});
    expectPositions(distributeBarPositions(2, 2.5f, 1, 1, 0), {2, 2.5f});
    // With a single gap the middle rules leave the two ends where they are.
    expectPositions(distributeBarPositions(0, 0.5f, 1, 2, 0), {0, 0.5f});
    expectPositions(distributeBarPositions(0, 0.5f, 1, 3, 0), {0, 0.5f});
}

TEST(IntervalListsTest, BarPositionsRefuseBadSpacingAndInput)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a, b, c, ratio;
    } cases[] = {
        {0, 1, 0, 0}, {0, 1, 1e-4f, 0}, {0, 1, -0.3f, 0}, {0, 1, nan, 0}, {0, 1, inf, 0},
        {nan, 1, 0.3f, 0}, {0, inf, 0.3f, 0}, {-inf, 1, 0.3f, 0}, {0, 1, 0.3f, nan},
    };
    for (const auto& c : cases)
        for (int mode : {-1, 0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " mode " << mode);
            EXPECT_TRUE(distributeBarPositions(c.a, c.b, c.c, mode, c.ratio).empty());
        }
    // Just above the guard the layout runs as before.
    EXPECT_FALSE(distributeBarPositions(0, 0.001f, 2e-4f, 1, 0).empty());
    // A span of more than ten thousand spacings (a damaged setting: 1.1 mm over 60 m, half a
    // million bars) lays out nothing; nine thousand still lay out.
    for (int mode : {-1, 0, 1}) {
        EXPECT_TRUE(distributeBarPositions(0, 60.0f, 0.0011f, mode, 0).empty()) << mode;
        EXPECT_GT(distributeBarPositions(0, 10.0f, 0.0011f, mode, 0).size(), 9000u) << mode;
    }
}

TEST(IntervalListsTest, StandardLengths)
{
    const auto r = combineStandardLengths(0, 3.6f, {2.4f, 1.2f}, 0);
    ASSERT_EQ(r.size(), 2u);
    expectPositions(r[0], {0, 2.4f, 3.6f});
    expectPositions(r[1], {0, 1.2f, 2.4f, 3.6f});

    // The last piece must reach the minimum: (0, 2.4, 3.6) has a last piece of 1.2.
    const auto longLast = combineStandardLengths(0, 3.6f, {2.4f, 1.2f}, 1.5f);
    EXPECT_TRUE(longLast.size() == 1u && longLast[0] == std::vector<float>({0, 3.6f}));

    // Shorter than the smallest length plus 0.0001: the single list a, b.
    const auto shortSpan = combineStandardLengths(1, 2.15f, {1.2f, 2.4f}, 0);
    ASSERT_EQ(shortSpan.size(), 1u);
    expectPositions(shortSpan[0], {1, 2.15f});

    // A remainder shorter than the smallest length becomes the last piece.
    const auto rest = combineStandardLengths(0, 2.5f, {1.2f}, 0);
    ASSERT_EQ(rest.size(), 1u);
    expectPositions(rest[0], {0, 1.2f, 2.4f, 2.5f});

    // Lengths that are not positive are ignored rather than looping for ever.
    const auto zero = combineStandardLengths(0, 3.6f, {0, 1.2f}, 0);
    ASSERT_EQ(zero.size(), 1u);
    expectPositions(zero[0], {0, 1.2f, 2.4f, 3.6f});
    const auto none = combineStandardLengths(0, 3.6f, {}, 0);
    EXPECT_TRUE(none.size() == 1u && none[0] == std::vector<float>({0, 3.6f}));
}
