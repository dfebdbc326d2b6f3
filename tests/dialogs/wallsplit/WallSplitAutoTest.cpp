// The automatic split positions of the wall split panel on small plans of centre lines: free
// ends, corners, abutting walls, short and long pieces, hand-added points, and the lengths the
// parameter boxes accept.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "dialogs/WallSplitGroup.h"
#include "dialogs/WallSplitParameters.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"

namespace zel {
namespace {

using Line = PairCenterLine_DoublePrecission;
using Group = GUI_WallSplit::WallGroup;

// A plan of centre lines in one group; the lines live as long as the plan.
struct SplitPlan {
    // Each line sits in its own allocation, so the pointers handed out stay valid while this
    // vector grows. Declared before the group, it is destroyed after it.
    std::vector<std::unique_ptr<Line>> owned;
    Group group;
    // line() adds to this network through the pointer, so it has to exist before the first line is
    // made.
    SplitPlan() { group.lines = std::make_shared<LineNetwork>(); }

    Line* line(double x, double y, double dx, double dy, double length, double width = 0.2)
    {
        auto l = std::make_unique<Line>();
        l->start = {x, y};
        l->setDirection({dx, dy});
        l->length = length;
        l->width = width;
        // The raw pointer must be taken before the next statement moves the owner away.
        group.lines->lines.push_back(l.get());
        owned.push_back(std::move(l));
        return owned.back().get();
    }
    // Positions are distances along the line from its start. A line missing from the map and one
    // with an empty list both read as empty, so the tests treat them alike.
    std::vector<float> positions(Line* l) const
    {
        const auto it = group.splitMap.find(l);
        return it == group.splitMap.end() ? std::vector<float>() : it->second;
    }
};

void expectPositions(const std::vector<float>& got, const std::vector<float>& want)
{
    // A differing count leaves this helper before the loop could index past the end of the shorter
    // list; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
}

TEST(WallSplitAuto, SingleLinesWithFreeEnds)
{
    struct Case {
        double length;
        std::vector<float> want;
    };
    // Traced for 6.0: setbacks of 0.3 leave 0.3 to 5.7, which is 5.4 and above the limit of 5.0.
    // One joint of 0.4 leaves (5.4 - 0.4) / 2 = 2.5 for each piece, so the first ends at 2.8 and
    // the second starts at 3.2.
    const Case cases[] = {
        {6.0, {0.3f, 2.8f, 3.2f, 5.7f}},  // 5.4 divided into two pieces of 2.5
        {1.0, {}},                        // 0.4 left after the setbacks: stays plain
        {1.2, {0.3f, 0.9f}},
        {5.6, {0.3f, 5.3f}},              // exactly 5.0: not divided
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SplitPlan plan;
        Line* l = plan.line(0, 0, 1, 0, c.length);
        plan.group.computeAutoSplits(WallSplitParameters());
        expectPositions(plan.positions(l), c.want);
    }
}

TEST(WallSplitAuto, AnAbuttingWallGivesAJointOnTheThroughLineInEitherOrder)
{
    // The result must not depend on whether the through line or the abutting one comes first in
    // the network.
    for (const bool throughFirst : {true, false}) {
        SCOPED_TRACE(throughFirst);
        SplitPlan plan;
        Line *through = nullptr, *abutting = nullptr;
        if (throughFirst)
            through = plan.line(0, 0, 1, 0, 6.0);
        abutting = plan.line(3.0, 3.0, 0, -1, 2.95);  // ends inside the through wall's band
        if (!throughFirst)
            through = plan.line(0, 0, 1, 0, 6.0);
        // Only the abutting line records the meeting. The through line has no join of its own, so
        // its joint from 2.7 to 3.3, 0.3 to either side of x = 3, has to come from the other line.
        abutting->endJoin = through;
        plan.group.computeAutoSplits(WallSplitParameters());
        expectPositions(plan.positions(through), {0.3f, 2.7f, 3.3f, 5.7f});
        expectPositions(plan.positions(abutting), {0.3f, 2.75f});
    }
}

TEST(WallSplitAuto, CornersTakeTheSetbackOfTheirDirection)
{
    SplitPlan plan;
    WallSplitParameters p;
    p.endpointLengthD1 = 0.25f;
    p.endpointLengthD3 = 0.35f;
    Line* alongX = plan.line(0, 0, 1, 0, 4.0);
    Line* alongY = plan.line(4.01, 0.01, 0, 1, 4.0);  // the grouping leaves a gap of 0.01
    // Each line names the other at the corner. The end of alongX is then set back by D1, 4.0 -
    // 0.25 = 3.75, and the start of alongY by D3, 0.35, while both free ends keep the default 0.3.
    alongX->endJoin = alongY;
    alongY->startJoin = alongX;
    plan.group.computeAutoSplits(p);
    expectPositions(plan.positions(alongX), {0.3f, 3.75f});
    expectPositions(plan.positions(alongY), {0.35f, 3.7f});
}

TEST(WallSplitAuto, ANodeOfThreeEndsSetsTheSmallerDirectionSetBackByM3)
{
    // Two collinear lines along x meet a line along y at one point, all by corners.
    SplitPlan plan;
    WallSplitParameters p;
    // Three different values, so each position below shows which of them was applied.
    p.middlepointLengthM1 = 0.21f;
    p.middlepointLengthM2 = 0.22f;
    p.middlepointLengthM3 = 0.23f;
    Line* left = plan.line(0, 0, 1, 0, 3.0);
    Line* right = plan.line(3.01, 0, 1, 0, 3.0);
    Line* up = plan.line(3.005, 0.01, 0, 1, 3.0);
    // The joins form a ring, left to right to up and back to left. Each line names just one
    // neighbour, so the node of three is found only by following them round.
    left->endJoin = right;
    right->startJoin = up;
    up->startJoin = left;
    plan.group.computeAutoSplits(p);
    // The lone direction (up) is set A and takes M3; the two along x take M1, then M2.
    EXPECT_NEAR(plan.positions(up).front(), 0.23f, 1e-5f);
    // The left line meets the node with its end, so its last position counts; the other two meet
    // it with their starts, so their first positions do.
    EXPECT_NEAR(plan.positions(left).back(), 3.0f - 0.21f, 1e-5f);
    EXPECT_NEAR(plan.positions(right).front(), 0.22f, 1e-5f);
}

TEST(WallSplitAuto, LongPiecesAreDividedOnlyIntoPiecesWithinTheLimits)
{
    struct Case {
        double length;
        float maxLength, joint;
        size_t positions;
    };
    // Traced for 12.0: 12 / 3 gives four pieces with three joints of 0.3 between them, (12 - 0.9)
    // / 4 = 2.775 each, and a start and an end for every piece make 8 positions. With two
    // positions the line stays whole.
    const Case cases[] = {
        {5.0005, 5.0f, 0.4f, 4},  // divided: 5.0005 > 5.0001
        {5.0, 5.0f, 0.4f, 2},
        {0.95, 0.5f, 0.4f, 2},    // 0.55 left beside the joint: not divided
        {1.2, 0.5f, 0.4f, 2},     // three pieces of 0.13 would be shorter than 0.5
        {12.0, 3.0f, 0.3f, 8},    // four pieces of 2.775
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        WallSplitParameters p;
        // Without a setback at the free ends the piece to divide is the whole line, so the case's
        // length is exactly what meets the limit.
        p.endpointLengthDE = 0;
        p.maxWallLength = c.maxLength;
        p.linkPointLength = c.joint;
        SplitPlan plan;
        Line* l = plan.line(0, 0, 1, 0, c.length);
        plan.group.computeAutoSplits(p);
        const std::vector<float> got = plan.positions(l);
        ASSERT_EQ(got.size(), c.positions);
        // Positions come in pairs, the start and end of a piece; the space from an odd index to
        // the next even one is a joint. Undivided lines are left out because they may be longer
        // than the limit, as 1.2 is against 0.5.
        for (size_t i = 0; i + 1 < got.size(); i += 2)
            if (c.positions > 2) {
                EXPECT_GE(got[i + 1] - got[i], p.minWallLength - 1e-4f);
                EXPECT_LE(got[i + 1] - got[i], p.maxWallLength + 1e-4f);
            }
    }
}

TEST(WallSplitAuto, HandAddedPointsKeepTheirDistanceAndStayOnTheLine)
{
    SplitPlan plan;
    Line* l = plan.line(0, 0, 1, 0, 6.0);
    EXPECT_TRUE(plan.group.addSplitPoint(l, 3.0f));
    EXPECT_TRUE(plan.group.addSplitPoint(l, 3.4f));
    // 3.03 lies 0.03 from the point at 3.0, and 3.45 lies 0.05 from the one at 3.4; both are too
    // close, while the 0.4 between 3.0 and 3.4 was enough.
    EXPECT_FALSE(plan.group.addSplitPoint(l, 3.03f));
    EXPECT_FALSE(plan.group.addSplitPoint(l, 3.45f));
    // A position off the line is not refused but moved to the nearer end: -1 becomes 0 and 9
    // becomes 6. The list stays sorted although these two are added last.
    EXPECT_TRUE(plan.group.addSplitPoint(l, -1.0f));
    EXPECT_TRUE(plan.group.addSplitPoint(l, 9.0f));
    expectPositions(plan.positions(l), {0.0f, 3.0f, 3.4f, 6.0f});
    EXPECT_FALSE(plan.group.addSplitPoint(nullptr, 1.0f));

    // A joint reaching past the line's end is cut at the end.
    SplitPlan other;
    Line* m = other.line(0, 0, 1, 0, 6.0);
    addJointGap(other.group, m, 5.7f, 6.3f, 0.5f);
    expectPositions(other.positions(m), {5.7f, 6.0f});
}

TEST(WallSplitAuto, EveryPlanGivesAscendingPositionsOnTheLinesAndPiecesWithinTheLimits)
{
    // The fixed seed repeats the same plans on each run, so the round number in a failure's trace
    // is enough to find its plan again.
    std::mt19937 random(77);
    std::uniform_real_distribution<double> lengthOf(0.3, 14.0), placeOf(0.1, 0.9);
    std::uniform_real_distribution<float> setback(0.0f, 0.6f), maxLength(1.0f, 6.0f), joint(0.1f, 0.8f);
    for (int round = 0; round < 300; ++round) {
        WallSplitParameters p;
        p.endpointLengthD1 = setback(random);
        p.endpointLengthD3 = setback(random);
        p.endpointLengthDE = setback(random);
        p.middlepointLengthM1 = setback(random);
        p.middlepointLengthM2 = setback(random);
        p.middlepointLengthM3 = setback(random);
        p.maxWallLength = maxLength(random);
        p.linkPointLength = std::min(joint(random), p.maxWallLength - 0.1f);
        SplitPlan plan;
        const double length = lengthOf(random);
        Line* through = plan.line(0, 0, 1, 0, length);
        // Even rounds test a line alone, odd rounds add a wall abutting it somewhere between a
        // tenth and nine tenths of its length.
        if (round % 2) {
            Line* abutting = plan.line(length * placeOf(random), lengthOf(random), 0, -1, 0);
            // The length follows from the random start so that the wall always ends at y = 0.05,
            // inside the through wall's half width of 0.1. Starts lie at 0.3 or higher, so it
            // stays positive.
            abutting->length = abutting->start.y - 0.05;
            abutting->endJoin = through;
        }
        plan.group.computeAutoSplits(p);
        for (const auto& [line, positions] : plan.group.splitMap) {
            SCOPED_TRACE(round);
            for (size_t i = 0; i < positions.size(); ++i) {
                EXPECT_GE(positions[i], 0.0f);
                // The length is a double and the positions are floats, hence the small allowance
                // for rounding.
                EXPECT_LE(positions[i], float(line->length) + 1e-5f);
                if (i > 0)
                    EXPECT_LE(positions[i - 1], positions[i]);
            }
            for (size_t i = 0; i + 1 < positions.size(); i += 2) {
                const float u = positions[i + 1] - positions[i];
                EXPECT_GE(u, p.minWallLength - 1e-4f);
                if (u > p.maxWallLength + 1e-4f) {
                    // Left whole only when no division fits.
                    const int n = int(std::ceil(u / p.maxWallLength));
                    // The length each of n equal pieces would have with n - 1 joints between them.
                    // For example u = 7, a limit of 3 and a joint of 0.5 give n = 3 and (7 - 1) /
                    // 3 = 2, a division that fits, so a piece of 7 left whole would fail here.
                    const float piece = (u - float(n - 1) * p.linkPointLength) / float(n);
                    // A piece over the limit may stay whole for two reasons: no more than 0.6 is
                    // left beside one joint, or the equal pieces would fall below the shortest
                    // length.
                    EXPECT_TRUE(u - p.linkPointLength <= 0.6f || piece < p.minWallLength - 1e-4f) << u;
                }
            }
        }
    }
}

TEST(WallSplitParametersTest, TypedLengthsWithinTheirRangesAndConsistentAreStored)
{
    struct Case {
        const char* box;
        float value;
        bool stored;
    };
    // The limits themselves are accepted and values just beyond them refused. The second DE case
    // is in range but equals the default, and set() returns false for it because nothing changes.
    const Case cases[] = {
        {"mEndpointLength_D1", 1.5f, true},      {"mEndpointLength_D1", 1.501f, false},
        {"mEndpointLength_DE", 0.0f, true},      {"mEndpointLength_DE", 0.3f, false},  // unchanged
        {"mMaxWallLength_LMax", 0.5f, true},     {"mMaxWallLength_LMax", 0.499f, false},
        {"mMaxWallLength_LMax", 15.0f, true},    {"mMaxWallLength_LMax", 15.5f, false},
        {"mMinWallLength_LMin", 0.1f, true},     {"mMinWallLength_LMin", 0.099f, false},
        {"mLinkPointLength_C", 0.1f, true},      {"mLinkPointLength_C", 0.099f, false},
        {"mLinkPointLength_C", 1.5f, true},      {"mLinkPointLength_C", 1.6f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.value));
        WallSplitParameters p;
        const int index = WallSplitParameters::indexOfBox(c.box);
        // An unknown box gives -1, which must not reach set() or field() as an index.
        ASSERT_GE(index, 0);
        EXPECT_EQ(p.set(index, c.value), c.stored);
        // A refused value must leave the field as a fresh set of parameters has it.
        EXPECT_FLOAT_EQ(p.field(index), c.stored ? c.value : WallSplitParameters().field(index));
    }
    EXPECT_EQ(WallSplitParameters::indexOfBox("mOther"), -1);

    // Contradicting lengths: a joint no shorter than the longest piece, a shortest piece above it.
    WallSplitParameters p;
    // The longest piece is lowered first, so that 0.6 for the joint, which is within its own range
    // up to 1.5, can be refused only for not being shorter than the longest piece.
    ASSERT_TRUE(p.set(6, 0.6f));
    EXPECT_FALSE(p.set(8, 0.6f));
    EXPECT_FALSE(p.set(7, 0.7f));
    EXPECT_FALSE(p.set(6, 0.4f));
    // None of the three refused calls may have touched the stored limit.
    EXPECT_FLOAT_EQ(p.maxWallLength, 0.6f);
}

}  // namespace
}  // namespace zel
