// Slab split records, the split planner and panel outlines cut from a record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "TestSupport.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/propertyBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/PlateSplitPlanner.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Takes plan points as (x, z) pairs and puts them at y 0. A split record refers to its source only
// weakly, so the caller must hold the returned pointer for as long as the record reads from it.
std::shared_ptr<SearchResult> slabResult(const std::vector<std::pair<float, float>>& points)
{
    auto r = std::make_shared<SearchResult>();
    for (const auto& [x, z] : points)
        r->recognisedOutline.push_back(Vector3(x, 0, z));
    return r;
}

// The corners run from (x0, z0) along X first. Kind 0 serves for slabs, while other kinds turn the
// same shape into an opening or another item.
std::shared_ptr<SearchResult> rectangleResult(float x0, float z0, float x1, float z1, int32_t kind = 0)
{
    auto r = slabResult({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}});
    r->kind = kind;
    return r;
}

// Measures the local outline itself, so a test can tell whether extentX and extentZ still agree
// with the points they describe. The outline must not be empty.
float localExtent(const plateSplitData& d, bool alongX)
{
    float lo = 1e9f, hi = -1e9f;
    for (const Vector3& p : d.localOutline) {
        lo = std::min(lo, alongX ? p.x : p.z);
        hi = std::max(hi, alongX ? p.x : p.z);
    }
    return hi - lo;
}

plateSetting laterPourSetting()
{
    plateSetting s;
    s.jointMode = 1;
    return s;
}

}  // namespace

// ---- split record --------------------------------------------------------------------------------

TEST(SlabSplitRecord, RectangleTakesXAlongItsLongSide)
{
    for (const bool upright : {false, true}) {
        // The same slab is laid once along X and once along Z. Both must give a local X of 6.0, so
        // the frame follows the long side and not the plan axes.
        auto r = upright ? rectangleResult(0, 0, 2.4f, 6.0f) : rectangleResult(0, 0, 6.0f, 2.4f);
        plateSplitData d(r);
        EXPECT_NEAR(d.extentX, 6.0f, 1e-4f) << upright;
        EXPECT_NEAR(d.extentZ, 2.4f, 1e-4f) << upright;
        EXPECT_NEAR(localExtent(d, true), d.extentX, 1e-4f);
    }
}

TEST(SlabSplitRecord, ShortAlignedEdgeLosesToTheLongestObliqueEdge)
{
    // Three oblique edges (the longest about 5.66 m) and one axis-aligned edge of 1 m.
    auto r = slabResult({{0, 0}, {4, 4}, {5, 4}, {3, 0.5f}});
    // Edge lengths are about 5.66, 1, 4.03 and 3.04. Only the 1 m edge is parallel to an axis, and
    // it is too short to set the frame against the 5.66 m one.
    plateSplitData d(r);
    // X runs along the 45-degree edge: its two ends lie on one local z.
    const Vector3 a = d.toLocal * (Vector3(0, 0, 0) - d.origin);
    // toLocal turns an offset, so the origin has to be subtracted from a plan point first.
    const Vector3 b = d.toLocal * (Vector3(4, 0, 4) - d.origin);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(SlabSplitRecord, TurnsKeepOrExchangeTheExtents)
{
    plateSplitData d(rectangleResult(1, 2, 7, 4.4f));
    const float ex = d.extentX, ez = d.extentZ;
    // A half turn keeps both extents, so ez still holds when the quarter turn exchanges them.
    d.normaliseHalfTurn();
    EXPECT_FLOAT_EQ(d.extentX, ex);
    d.rotateQuarterTurn();
    EXPECT_FLOAT_EQ(d.extentX, ez);
    EXPECT_FLOAT_EQ(d.extentZ, ex);
    // The outline must have turned together with the two stored extents, or cuts along local x
    // would fall in the wrong place.
    EXPECT_NEAR(localExtent(d, true), ez, 1e-4f);
    EXPECT_NEAR(localExtent(d, false), ex, 1e-4f);
}

TEST(SlabSplitRecord, StepPositionsWhereTheDepthChanges)
{
    struct Case {
        float depthChange;
        size_t steps;
    };
    const float J = 0.3f;
    for (const Case c : {Case{1.0f, 1}, Case{0.5f, 0}}) {
        // Depth 4 for x in [0, 3], 4 - change for x in [3, 8].
        plateSplitData d;
        // The outline is given directly in local coordinates and has no source, so
        // computeStepPositions can only work from these points and J.
        d.localOutline = {Vector3(0, 0, 0), Vector3(8, 0, 0), Vector3(8, 0, 4 - c.depthChange),
                          Vector3(3, 0, 4 - c.depthChange), Vector3(3, 0, 4), Vector3(0, 0, 4)};
        d.computeStepPositions(J);
        // A depth change of 1.0 counts as a step and one of 0.5 does not, so the threshold lies
        // between them.
        ASSERT_EQ(d.stepPositions.size(), c.steps) << c.depthChange;
        if (c.steps == 1) {
            // The position is moved half a joint away from the corner at x 3, to 2.85 or 3.15. The
            // test accepts either side.
            EXPECT_NEAR(std::fabs(d.stepPositions[0] - 3.0f), J / 2, 1e-4f);
        }
    }
}

TEST(SlabSplitRecord, DirectionSegmentsTurnTheFrameAndBecomeMarks)
{
    auto r = rectangleResult(0, 0, 6, 3);
    // A segment along plan X: panels must span along it.
    r->directionSegments.push_back(Vector3(1, 0, 1.5f));
    // Two points in a row form one segment, here from (1, 1.5) to (5, 1.5), which gives one
    // direction mark below.
    r->directionSegments.push_back(Vector3(5, 0, 1.5f));
    auto piece = rectangleResult(0, 0, 3, 3);
    r->pieceLinks.push_back(piece);
    auto hiddenPiece = rectangleResult(3, 0, 6, 3);
    // Hidden pieces are passed over, so only the first of the two becomes a preset outline.
    hiddenPiece->hidden = true;
    r->pieceLinks.push_back(hiddenPiece);
    plateSplitData d(r);
    d.orientByDirectionSegments();
    // By its long side alone the slab would get 6 along local X. The segment overrules that:
    // panels span along local Z, so Z takes the 6 m and X the 3 m.
    EXPECT_NEAR(d.extentZ, 6.0f, 1e-4f);
    EXPECT_NEAR(d.extentX, 3.0f, 1e-4f);
    ASSERT_EQ(d.directionMarks.size(), 1u);
    ASSERT_EQ(d.presetPieceOutlines.size(), 1u);
}

TEST(SlabSplitRecord, SourceIsHeldWeakly)
{
    auto r = rectangleResult(0, 0, 6, 3);
    plateSplitData d(r);
    // A group is added so that the cut cannot fail for want of panels; what is left to stop it is
    // the missing source.
    d.panelGroups.push_back({});
    // This was the last owner, so the record's weak pointer is expired from here on. Cutting must
    // then answer false and leave the output empty.
    r.reset();
    std::vector<std::vector<MultiLine>> groups;
    EXPECT_FALSE(d.cutPanelOutlines(groups, plateSetting{}, false, 0.0f, nullptr));
    EXPECT_TRUE(groups.empty());
    d.updateMarksAndPieces();  // nothing to read, nothing kept
    EXPECT_TRUE(d.presetPieceOutlines.empty());
}

// ---- planning --------------------------------------------------------------------------------------

namespace {

// W and M are the largest and smallest panel width, J and K the smallest and largest joint, as
// limitsOf fills them.
struct Limits {
    float W, M, J, K;
};

// Later-pour joints (mode 1) and close joints read different fields of the setting, so the checks
// must use the pair that matches the mode under test.
Limits limitsOf(const plateSetting& s)
{
    if (s.jointMode == 1)
        return {s.maxPanelWidthLaterPour, s.minPanelWidthLaterPour, s.laterPourWidthMin, s.laterPourWidthMax};
    return {s.maxPanelWidthClose, s.minPanelWidthClose, s.closeGapMin, s.closeGapMax};
}

}  // namespace

TEST(SlabSplitPlanning, PlansCoverTheExtentWithinTheLimits)
{
    // The fixed seed gives the same slabs on every run with a given standard library, so a failure
    // can be repeated.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> length(2.0f, 14.0f), depth(1.0f, 5.5f), pos(0.0f, 40.0f);
    for (const int mode : {1, 0}) {
        plateSetting s = laterPourSetting();
        s.jointMode = mode;
        const Limits L = limitsOf(s);
        std::vector<std::shared_ptr<SearchResult>> sources;
        for (int i = 0; i < 24; ++i) {
            const float x = pos(random), z = pos(random);
            sources.push_back(rectangleResult(x, z, x + length(random), z + depth(random)));
        }
        const SplitRecords records = planSlabSplits(sources, s);
        ASSERT_FALSE(records.empty());
        std::set<int32_t> keys;
        for (const auto& r : records) {
            // An empty plan would make back() below undefined, so this has to stop the test and
            // not merely report.
            ASSERT_FALSE(r->panelGroups.empty()) << "mode " << mode << " " << r->extentX << " x " << r->extentZ;
            float covered = 0;
            int32_t panels = 0;
            for (const PanelGroup& g : r->panelGroups) {
                // Every panel brings the joint after it, the last one included. Three panels of
                // 2.3 with joints of 0.3 add up to 7.8 for an extent of 7.5, and taking off the
                // last joint gives the extent again.
                covered += float(g.count) * (g.width + g.joint);
                panels += g.count;
                keys.insert(g.sizeKey);
                // Groups of equal size must share a key, since the score counts keys. A key left
                // over from an earlier width would make the plan look more varied than it is.
                EXPECT_EQ(g.sizeKey, PanelGroup::makeSizeKey(g.width, g.length));
                EXPECT_TRUE(g.planned);
            }
            // The groups end with the joint after the last panel.
            const float lastJoint = r->panelGroups.back().joint;
            EXPECT_NEAR(covered - lastJoint, r->extentX, 0.002f) << "mode " << mode;
            // A single panel has no neighbour, so its joint separates nothing and need not lie
            // within J and K. Only the largest width still applies.
            if (panels == 1) {
                EXPECT_LE(r->panelGroups[0].width, L.W + 0.0006f);
                continue;
            }
            for (const PanelGroup& g : r->panelGroups) {
                EXPECT_GE(g.joint, L.J - 0.0005f);
                EXPECT_LE(g.joint, L.K + 0.0005f);
                EXPECT_LE(g.width, L.W + 0.0006f);
            }
        }
        // The score is the number of distinct size keys over the whole plan.
        std::vector<std::vector<PanelGroup>> plan;
        for (const auto& r : records)
            plan.push_back(r->panelGroups);
        // Keys were gathered over all slabs, so a size that is used on two slabs counts once.
        EXPECT_EQ(scoreCandidate(plan).second, int32_t(keys.size()));
    }
}

TEST(SlabSplitPlanning, ExamplesOfTheSweep)
{
    const plateSetting s = laterPourSetting();
    struct Case {
        const char* name;
        float x, z;           // plan size
        float panelWidth;     // expected width of the first panel (0: not checked)
        int32_t panelCount;   // expected total count
    };
    const Case cases[] = {
        // Narrower than one panel and not longer than the maximum length: one panel across.
        {"narrow", 5.0f, 1.8f, 1.8f, 1},
        // 7.5 m: three panels of the largest width, evenly spaced, joints within [J, K].
        {"even run", 7.5f, 5.0f, 2.3f, 3},
    };
    for (const Case& c : cases) {
        // The planner takes a list of slabs and returns a record for each one it can use; here
        // that is the one slab of the case.
        const SplitRecords records = planSlabSplits({rectangleResult(0, 0, c.x, c.z)}, s);
        ASSERT_EQ(records.size(), 1u) << c.name;
        int32_t count = 0;
        // Equal panels may be spread over several groups, so the counts are added up. The even run
        // is 3 * 2.3 + 2 * 0.3 = 7.5.
        for (const PanelGroup& g : records[0]->panelGroups)
            count += g.count;
        EXPECT_EQ(count, c.panelCount) << c.name;
        ASSERT_FALSE(records[0]->panelGroups.empty());
        if (c.panelWidth > 0) {
            EXPECT_NEAR(records[0]->panelGroups[0].width, c.panelWidth, 0.0011f) << c.name;
        }
    }
}

TEST(SlabSplitPlanning, ExactlyTheMaximumWidthIsOnePanel)
{
    const plateSetting s = laterPourSetting();
    // Half a millimetre above the largest width of 2.4, so the layout has to allow a small
    // tolerance before it divides the slab.
    auto slab = rectangleResult(0, 0, 5.0f, 2.4005f);
    PlateSplitPlanner planner({slab}, s);
    auto record = std::make_shared<plateSplitData>(slab);
    // The constructor puts X along the 5 m side. The quarter turn brings the 2.4005 m side across
    // the panels, which is the width to be tested.
    record->rotateQuarterTurn();
    ASSERT_NEAR(record->extentX, 2.4005f, 1e-4f);
    // The prepared record replaces what the planner holds, so that its orientation is the one laid
    // out.
    planner.records = {record};
    std::vector<std::vector<PanelGroup>> candidate;
    // The first argument is a pitch and not a width: 2.4 of panel plus 0.3 of joint.
    planner.layoutCandidate(2.7f, 1.5f, 6.0f, 0.3f, 0.5f, true, candidate);
    ASSERT_EQ(candidate.size(), 1u);
    ASSERT_EQ(candidate[0].size(), 1u);
    EXPECT_EQ(candidate[0][0].count, 1);
    // The panel takes the real extent of 2.4005 and is not cut down to 2.4.
    EXPECT_NEAR(candidate[0][0].width, record->extentX, 1e-5f);
}

TEST(SlabSplitPlanning, EqualScoresKeepTheLargerWidth)
{
    // Two slabs of one depth: the first candidate (largest width) already gives one size.
    const plateSetting s = laterPourSetting();
    const SplitRecords records =
        planSlabSplits({rectangleResult(0, 0, 9.9f, 4), rectangleResult(20, 0, 29.9f, 4)}, s);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->panelGroups[0].sizeKey, records[1]->panelGroups[0].sizeKey);
    // Pitch 2.7 over 10.2 m gives four panels of 2.25; every narrower candidate scores the same.
    EXPECT_NEAR(records[0]->panelGroups[0].width, 2.25f, 0.0006f);
}

TEST(SlabSplitPlanning, OutlinesOutsideTheLimitsAreLeftOut)
{
    const plateSetting s = laterPourSetting();
    // Left out are a slab only 0.05 wide, one 31 long and a null entry; the 6 by 3 slab remains.
    // The result can thus be shorter than the input, and positions in the two lists need not
    // match.
    const SplitRecords records = planSlabSplits(
        {rectangleResult(0, 0, 0.05f, 3), rectangleResult(0, 0, 31, 3), rectangleResult(0, 0, 6, 3), nullptr}, s);
    ASSERT_EQ(records.size(), 1u);
}

TEST(SlabSplitPlanning, ObstacleNearAnEvenJointMovesItOntoTheGrid)
{
    const plateSetting s = laterPourSetting();
    auto slab = rectangleResult(0, 0, 7.5f, 5);
    // An opening straddling the even joint at 2.5 m.
    auto hole = rectangleResult(2.4f, 2, 2.7f, 2.3f, 1);
    slab->holes.push_back(hole);
    plateSplitData d(slab);
    // The span starts half a joint before the slab and ends half a joint after it, so 7.5 becomes
    // 7.8. Three even pitches of 2.6 would put the first joint position at -0.15 + 2.6 = 2.45,
    // inside the opening's 2.4 to 2.7.
    const std::vector<PanelGroup> groups = layoutSpan(2.7f, 1.5f, 0.3f, d, {}, -0.15f, 7.65f);
    float covered = 0;
    for (const PanelGroup& g : groups)
        covered += float(g.count) * (g.width + 0.3f);
    // Moving a joint changes the widths beside it, but panels and joints together must still fill
    // the 7.8.
    EXPECT_NEAR(covered, 7.8f, 1e-3f);
    // Once the joint has moved the panels are no longer equal, so one group cannot hold them all.
    ASSERT_GE(groups.size(), 2u);
    // The first joint starts before the obstacle's clearance and lies on the 5 mm grid.
    const float joint = -0.15f + groups[0].width + 0.3f;
    // Local x may run against plan x, so both ends of the opening are converted and the smaller
    // one is taken as its near side.
    const Vector3 lo = d.toLocal * (Vector3(2.4f, 0, 2) - d.origin);
    const Vector3 hi = d.toLocal * (Vector3(2.7f, 0, 2) - d.origin);
    EXPECT_LE(joint, std::min(lo.x, hi.x) - 0.15f - 0.053f + 0.001f);
    // Rounded to the nearest multiple of 0.005 and compared with itself, so a joint at 2.195
    // passes and one at 2.197 does not.
    const float onGrid = std::round(joint / 0.005f) * 0.005f;
    EXPECT_NEAR(joint, onGrid, 1e-4f);
}

TEST(SlabSplitPlanning, FixedWidthPanelsWithAnObstacleEndOrGiveUp)
{
    // Pitch below the minimum pitch with an item at a joint: the span either lays panels of at
    // least the minimum pitch or gives no groups; it never runs on.
    auto slab = rectangleResult(0, 0, 9.0f, 4);
    auto item = rectangleResult(2.3f, 1, 2.6f, 1.3f, 1);
    slab->holes.push_back(item);
    plateSplitData d(slab);
    // All three pitches are below the minimum pitch of 1.5; the last one leaves only 0.01 of panel
    // beside a joint of 0.3.
    for (const float pitch : {1.2f, 0.8f, 0.31f}) {
        const std::vector<PanelGroup> groups = layoutSpan(pitch, 1.5f, 0.3f, d, {}, -0.15f, 9.15f);
        // At the minimum pitch the span holds 9.3 / 1.5 = 6.2, so at most 7 panels; two more are
        // allowed for the ends. A loop that failed to advance would go far past 9 groups.
        EXPECT_LE(groups.size(), size_t(std::ceil(9.3f / 1.5f)) + 2) << pitch;
        for (const PanelGroup& g : groups)
            EXPECT_GT(g.width, 0.0f) << pitch;
    }

    // A planner whose maximum equals its minimum width skips the pitches below the minimum.
    plateSetting s = laterPourSetting();
    s.maxPanelWidthLaterPour = 1.2f;
    // With both limits at 1.2 only one width is left to choose, and a plan must still come out in
    // spite of the opening.
    s.minPanelWidthLaterPour = 1.2f;
    const SplitRecords records = planSlabSplits({slab}, s);
    ASSERT_EQ(records.size(), 1u);
    for (const PanelGroup& g : records[0]->panelGroups)
        EXPECT_GT(g.width, 0.0f);
}

// A pitch or minimum pitch far below the span cannot lay it out (rather than counting more
// panels than an int holds).
TEST(SlabSplitPlanning, VanishingPitchGivesTheSpanUp)
{
    auto slab = rectangleResult(0, 0, 3.0f, 2.0f);
    plateSplitData d(slab);
    // 3 / 1e-37 is far more than an int can hold, and converting such a float to int is undefined.
    // The count must be judged before the conversion, and no groups is the answer.
    EXPECT_TRUE(layoutSpan(1e-37f, 1e-37f, 0.01f, d, {}, 0.0f, 3.0f).empty());
    // The same slab with an ordinary pitch is laid out, so the empty answer above comes from the
    // pitch and not from the slab.
    EXPECT_FALSE(layoutSpan(1.2f, 0.6f, 0.01f, d, {}, 0.0f, 3.0f).empty());
    // With an item across the joints the panels are laid one by one, bounded by the minimum pitch.
    auto item = rectangleResult(0.2f, 0.5f, 2.8f, 0.7f, 1);
    slab->holes.push_back(item);
    // A new record is built after the item was added, so that the constructor sees the slab with
    // its item.
    plateSplitData withItem(slab);
    // The span has to start where the outline starts in local coordinates, which is read from the
    // points and not taken to be 0.
    float x0 = 1e9f;
    for (const Vector3& p : withItem.localOutline)
        x0 = std::min(x0, p.x);
    // Without an item box the span would be divided evenly, and the check below would repeat the
    // case above.
    ASSERT_FALSE(splitItemBoxes(withItem).empty());
    EXPECT_TRUE(layoutSpan(1.0f, 1e-37f, 0.01f, withItem, {}, x0, x0 + 3.0f).empty());
}

TEST(SlabSplitPlanning, CloseJointsSweepFromTheMaximumWidth)
{
    plateSetting s = laterPourSetting();
    s.jointMode = 0;
    // 6 m wide: with the sweep from W + J (3.02) two panels of 2.99 fit with a 0.02 joint.
    const SplitRecords plain = planSlabSplits({rectangleResult(0, 0, 6.0f, 5.5f)}, s);
    ASSERT_EQ(plain.size(), 1u);
    int32_t count = 0;
    for (const PanelGroup& g : plain[0]->panelGroups)
        count += g.count;
    EXPECT_EQ(count, 2);
    // Here the joint is taken out of the largest width, so a panel is at most 2.98. Two of them
    // with a joint of 0.02 reach only 5.98, and the 6 m need a third.
    const SplitRecords existing = planSlabSplitsWithExisting({rectangleResult(0, 0, 6.0f, 5.5f)}, s, false, {});
    ASSERT_EQ(existing.size(), 1u);
    int32_t countExisting = 0;
    for (const PanelGroup& g : existing[0]->panelGroups) {
        countExisting += g.count;
        EXPECT_LE(g.width, 3.0f - 0.02f + 0.0006f);
    }
    EXPECT_GE(countExisting, 3);
}

TEST(SlabSplitPlanning, TcSlabLongerThanTheMaximumBothWaysIsOneGroup)
{
    plateSetting s = laterPourSetting();
    s.slabType = 2;
    // Both sides exceed the maximum length, so no direction is left in which panels could span.
    // The slab stays whole, as one group with its full extents.
    const SplitRecords records = planSlabSplits({rectangleResult(0, 0, 8, 7)}, s);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0]->panelGroups.size(), 1u);
    EXPECT_NEAR(records[0]->panelGroups[0].width, records[0]->extentX, 1e-4f);
    EXPECT_NEAR(records[0]->panelGroups[0].length, records[0]->extentZ, 1e-4f);
}

TEST(SlabSplitPlanning, TcSlabIsFilledWithStandardWidths)
{
    plateSetting s = laterPourSetting();
    s.slabType = 2;
    // 4.5 m across, 3 m span: standard widths with 0.3 m joints fill it.
    const SplitRecords records = planSlabSplits({rectangleResult(0, 0, 4.5f, 3.0f)}, s);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_FALSE(records[0]->panelGroups.empty());
    float covered = 0;
    for (const PanelGroup& g : records[0]->panelGroups) {
        EXPECT_GT(g.width, 0.0f);
        EXPECT_GE(g.joint, s.laterPourWidthMin - 1e-4f);
        EXPECT_LE(g.joint, s.laterPourWidthMax + 1e-4f);
        covered += g.width + g.joint;
    }
    // Standard widths need not add up to the extent, so the sum is bounded from above only; other
    // plans must meet the extent within 0.002.
    EXPECT_LE(covered - records[0]->panelGroups.back().joint, records[0]->extentX + 0.002f);
}

// ---- panel outlines --------------------------------------------------------------------------------

namespace {

// Writes the points as they stand, without repeating the first one at the end.
std::string ringJson(const std::vector<std::pair<float, float>>& ring)
{
    std::ostringstream o;
    // Nine significant digits are enough to get any float back unchanged, so the check works on
    // the very coordinates that were cut.
    o.precision(9);
    o << "[";
    for (size_t i = 0; i < ring.size(); ++i)
        o << (i ? "," : "") << "[" << ring[i].first << "," << ring[i].second << "]";
    o << "]";
    return o.str();
}

// Keeps the vertices alone, so an arc would be handed over as its chord.
std::vector<std::pair<float, float>> lineRing(const SingleLine& line)
{
    std::vector<std::pair<float, float>> out;
    for (const auto& v : line.vertices)
        out.emplace_back(v.x, v.z);
    return out;
}

// Runs the GEOS check over the cut panels of the record; returns its answer.
std::string checkWithShapely(const plateSplitData& d, const std::vector<std::vector<MultiLine>>& groups)
{
    std::ostringstream o;
    o.precision(9);
    std::vector<std::pair<float, float>> slab;
    for (const Vector3& p : d.localOutline)
        slab.emplace_back(p.x, p.z);
    o << "{\"slab\":" << ringJson(slab) << ",\"panels\":[";
    bool first = true;
    for (const auto& g : groups)
        for (const MultiLine& m : g) {
            o << (first ? "" : ",") << "{\"outer\":" << ringJson(lineRing(m.lines[0])) << ",\"holes\":[";
            for (size_t i = 1; i < m.lines.size(); ++i)
                o << (i > 1 ? "," : "") << ringJson(lineRing(m.lines[i]));
            o << "]}";
            first = false;
        }
    o << "],\"items\":[";
    first = true;
    // The source is held weakly, so the calling test must still own the slab here; after a reset
    // lock would give a null pointer.
    for (const auto& item : d.source.lock()->allLinkedResults()) {
        std::vector<std::pair<float, float>> ring;
        for (const Vector3& p : item->outline()) {
            // Items keep plan coordinates while the panels are cut in the local frame, so each
            // item is converted before the two can be compared.
            const Vector3 q = d.toLocal * (p - d.origin);
            ring.emplace_back(q.x, q.z);
        }
        o << (first ? "" : ",") << ringJson(ring);
        first = false;
    }
    o << "],\"joints\":[";
    // Strips are counted from the least local x. The loop then walks panel by panel: the width
    // moves x to the start of a joint, the joint moves it to the next panel.
    float x = 1e9f;
    for (const Vector3& p : d.localOutline)
        x = std::min(x, p.x);
    first = true;
    for (const PanelGroup& g : d.panelGroups)
        for (int32_t k = 0; k < g.count; ++k) {
            x += g.width;
            o << (first ? "" : ",") << "[" << x << "," << x + g.joint << "]";
            x += g.joint;
            first = false;
        }
    o << "]}";
    std::string out;
    const int rc = testsupport::runProgram(
        {testsupport::debianPython(), (testsupport::dataDir() / "slab_split" / "check_panels.py").string()}, &out,
        o.str());
    // A failed run returns text that cannot equal "ok\n", so the comparison in the test fails and
    // prints the program's output.
    return rc == 0 ? out : "failed (" + std::to_string(rc) + "): " + out;
}

}  // namespace

TEST(SlabPanelOutlines, FourStripsOfARectangle)
{
    auto slab = rectangleResult(0, 0, 5.7f, 3.0f);
    plateSplitData d(slab);
    PanelGroup g;
    // Four panels of 1.2 and the three joints between them make 4.8 + 0.9 = 5.7, the whole length.
    g.count = 4;
    g.width = 1.2f;
    g.joint = 0.3f;
    g.length = d.extentZ;
    g.updateSizeKey();
    d.panelGroups = {g};
    std::vector<std::vector<MultiLine>> groups;
    // The answer tells where the panels came from: false for strips of the groups, true for preset
    // pieces.
    EXPECT_FALSE(d.cutPanelOutlines(groups, plateSetting{}, false, 0.0f, nullptr));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 4u);
    for (MultiLine& m : groups[0]) {
        ASSERT_EQ(m.lines.size(), 1u);
        EXPECT_TRUE(m.lines[0].closed);
        EXPECT_NEAR(m.getArea(true, false), 1.2f * 3.0f, 1e-3f);
    }
    EXPECT_EQ(checkWithShapely(d, groups), "ok\n");
}

TEST(SlabPanelOutlines, HolesNotchesAndItemKinds)
{
    auto slab = rectangleResult(0, 0, 5.7f, 3.0f);
    // An opening inside the first panel, a cable box (no type) inside the third, and an opening
    // straddling the first joint (x 1.2 .. 1.5).
    auto inside = rectangleResult(0.4f, 1.0f, 0.8f, 1.4f, 1);
    auto cableBox = rectangleResult(3.3f, 1.0f, 3.5f, 1.2f, 7);
    auto straddle = rectangleResult(1.0f, 2.0f, 1.7f, 2.4f, 1);
    // The strips lie at 0 to 1.2, 1.5 to 2.7, 3.0 to 4.2 and 4.5 to 5.7. The second opening, from
    // 1.0 to 1.7, therefore bites into the first panel and the second.
    slab->holes = {inside, straddle};
    slab->cableBoxes = {cableBox};
    plateSplitData d(slab);
    PanelGroup g;
    g.count = 4;
    g.width = 1.2f;
    g.joint = 0.3f;
    g.length = d.extentZ;
    d.panelGroups = {g};
    std::vector<std::vector<MultiLine>> groups;
    d.cutPanelOutlines(groups, plateSetting{}, false, 0.0f, nullptr);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 4u);
    int holesOfKind2 = 0, cableHoles = 0, touchedEdges = 0;
    for (const MultiLine& m : groups[0]) {
        for (size_t i = 1; i < m.lines.size(); ++i) {
            // The kind of a hole line is not that of its item: an opening of kind 1 becomes a line
            // of kind 2, and the cable box of kind 7 one of kind 3.
            if (m.lines[i].kind == 2)
                ++holesOfKind2;
            if (m.lines[i].kind == 3) {
                ++cableHoles;
                // An item without a type still gets a name, the placeholder, so that later lookups
                // by name have something to find.
                EXPECT_EQ(m.lines[i].refName, "Missed");
            }
        }
        for (const auto& v : m.lines[0].vertices)
            if (v.edgeFlags & 1024)
                ++touchedEdges;
    }
    // Only the opening that lies wholly inside a panel is a hole. The straddling one changes the
    // outer edges instead, and its edges carry the flag 1024.
    EXPECT_EQ(holesOfKind2, 1);
    EXPECT_EQ(cableHoles, 1);
    EXPECT_GT(touchedEdges, 0);  // the notches of the straddling opening
    EXPECT_EQ(checkWithShapely(d, groups), "ok\n");
}

TEST(SlabPanelOutlines, OpeningAcrossAStripSplitsItIntoTwoGroups)
{
    // One 5 m panel over a 2.4 m deep slab, cut across by an opening running along X.
    auto slab = rectangleResult(0, 0, 5.0f, 2.4f);
    // The opening reaches 0.5 beyond the slab on both sides, so the cut goes right through and
    // leaves two strips, each 1.0 deep.
    auto opening = rectangleResult(-0.5f, 1.0f, 5.5f, 1.4f, 1);
    slab->holes = {opening};
    plateSplitData d(slab);
    ASSERT_NEAR(d.extentX, 5.0f, 1e-4f);
    PanelGroup g;
    g.count = 1;
    g.width = d.extentX;
    g.joint = 0.3f;
    g.length = d.extentZ;
    d.panelGroups = {g};
    std::vector<std::vector<MultiLine>> groups;
    d.cutPanelOutlines(groups, plateSetting{}, false, 0.0f, nullptr);
    // One group with a count of 1 gives two output groups here, so output groups cannot be matched
    // to panelGroups by position.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].size(), 1u);
    EXPECT_EQ(groups[1].size(), 1u);
    EXPECT_EQ(checkWithShapely(d, groups), "ok\n");
}

TEST(SlabPanelOutlines, TooSmallPieceIsDroppedAndFlagsTheRegion)
{
    auto region = makeObject<Plate>();
    auto slab = rectangleResult(0, 0, 2.95f, 2.0f);
    plateSplitData d(slab);
    ASSERT_NEAR(d.extentX, 2.95f, 1e-4f);  // the frame has X along the 2.95 m side
    // A 2.4 panel, a 0.3 joint and a 0.25 m sliver.
    PanelGroup a, b;
    // 2.4 + 0.3 + 0.25 fills the 2.95 exactly, so the sliver is dropped for its size and not
    // because it leaves the slab.
    a.count = 1, a.width = 2.4f, a.joint = 0.3f, a.length = 2.0f;
    b.count = 1, b.width = 0.25f, b.joint = 0.3f, b.length = 2.0f;
    d.panelGroups = {a, b};
    std::vector<std::vector<MultiLine>> groups;
    d.cutPanelOutlines(groups, plateSetting{}, false, 0.0f, region.get());
    // The region is told that the split has a gap. Other tests pass a null region, so the flag is
    // raised only when there is one.
    EXPECT_EQ(region->splitIncomplete, 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), 1u);
}

// Panel counts read from a broken project file: the strips end with the outline, and a group
// whose panels do not advance is cut once, instead of asking for billions of windows.
TEST(SlabPanelOutlines, HugePanelCountsEndWithTheOutline)
{
    struct Case {
        float width, joint;
        size_t panels;
    };
    // At a pitch of 1.02 the strips start at 0, 1.02 and 2.04, and the next would start at 3.06,
    // past the 3 m slab: three panels. With width and joint both 0 nothing advances, and a strip
    // without width gives no panel.
    for (const Case& c : {Case{1.0f, 0.02f, 3u}, Case{0.0f, 0.0f, 0u}}) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.joint);
        auto slab = rectangleResult(0, 0, 3.0f, 2.0f);
        plateSplitData d(slab);
        PanelGroup g;
        g.count = std::numeric_limits<int32_t>::max();
        g.width = c.width;
        g.joint = c.joint;
        g.length = d.extentZ;
        // The second group starts where the first ends, beyond the outline, so it must add nothing
        // and must not run through its count either.
        d.panelGroups = {g, g};
        std::vector<std::vector<MultiLine>> groups;
        d.cutPanelOutlines(groups, plateSetting{}, false, 0.0f, nullptr);
        size_t panels = 0;
        for (const auto& group : groups)
            panels += group.size();
        EXPECT_EQ(panels, c.panels);
    }
}

TEST(SlabPanelOutlines, PresetPiecesReplaceTheStrips)
{
    auto slab = rectangleResult(0, 0, 6.0f, 3.0f);
    const std::vector<std::shared_ptr<SearchResult>> pieces = {
        rectangleResult(0, 0, 2.9f, 3.0f), rectangleResult(3.1f, 0, 6.0f, 3.0f), rectangleResult(0.2f, 0.2f, 0.3f, 0.3f)};
    slab->pieceLinks.assign(pieces.begin(), pieces.end());
    plateSplitData d(slab);
    // The preset outlines are gathered in this call, even though the slab has no direction
    // segments. Without it the cut would look to the strips, and there are no groups here.
    d.orientByDirectionSegments();
    ASSERT_EQ(d.presetPieceOutlines.size(), 3u);
    std::vector<std::vector<MultiLine>> groups;
    // True reports that preset pieces were used in place of strips.
    EXPECT_TRUE(d.cutPanelOutlines(groups, plateSetting{}, false, 0.0f, nullptr));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), 2u);  // the tiny piece is left out
}

TEST(SlabPanelOutlines, PlannedSlabsAreCutIntoPanelsGeosConfirms)
{
    std::mt19937 random(7);
    // The openings below end at x 1.4 and z 1.3. A length of at least 3 and a depth of at least 2
    // keep them inside every slab, also in the deeper half of the L shapes, which is at least 1.5
    // wide.
    std::uniform_real_distribution<float> length(3.0f, 12.0f), depth(2.0f, 5.5f);
    const plateSetting s = laterPourSetting();
    std::vector<std::shared_ptr<SearchResult>> sources, items;
    for (int i = 0; i < 6; ++i) {
        const float x = 0, lx = length(random), lz = depth(random);
        if (i % 2)  // an L shape
            sources.push_back(slabResult({{x, 0}, {x + lx, 0}, {x + lx, lz}, {x + lx / 2, lz}, {x + lx / 2, lz + 1.5f},
                                          {x, lz + 1.5f}}));
        else
            sources.push_back(rectangleResult(x, 0, x + lx, lz));
        items.push_back(rectangleResult(x + 1.0f, 1.0f, x + 1.4f, 1.3f, 1));
        sources.back()->holes.push_back(items.back());
    }
    const SplitRecords records = planSlabSplits(sources, s);
    // All slabs lie within the limits, so none may be left out of the plan.
    ASSERT_EQ(records.size(), sources.size());
    for (const auto& r : records) {
        std::vector<std::vector<MultiLine>> groups;
        r->cutPanelOutlines(groups, s, false, 0.0f, nullptr);
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(checkWithShapely(*r, groups), "ok\n");
    }
}

TEST(SlabPanelOutlines, ObliqueSlabIsCutInsideTheLargestRectangle)
{
    // A quadrilateral with one long oblique side: with an oblique strip width the panels are cut
    // from the largest rectangle found inside, so each is a rectangle.
    auto slab = slabResult({{0, 0}, {6, 0}, {6, 3}, {1, 3}});
    plateSplitData d(slab);
    PanelGroup g;
    g.count = 3;
    // Three panels with two joints of 0.3 between them fill the extent across: 3 * width + 0.6 =
    // extentX.
    g.width = (d.extentX - 0.6f) / 3;
    g.joint = 0.3f;
    g.length = d.extentZ;
    d.panelGroups = {g};
    std::vector<std::vector<MultiLine>> groups;
    // The other tests pass 0 as the fourth argument and get panels cut from the outline itself.
    // With 0.2 they are cut from the rectangle inside, so the oblique side leaves no slanted edge.
    d.cutPanelOutlines(groups, plateSetting{}, false, 0.2f, nullptr);
    ASSERT_FALSE(groups.empty());
    size_t panels = 0;
    for (const auto& group : groups)
        for (const MultiLine& m : group) {
            ++panels;
            // Four corners are the sign of a rectangle here; a strip cut along the slanted side
            // could show more or fewer.
            EXPECT_EQ(m.lines[0].vertices.size(), 4u);
        }
    EXPECT_EQ(panels, 3u);
}

TEST(SlabSplitPlanning, ItemsWithoutTypeGetThePlaceholderBeforeCutting)
{
    auto slab = rectangleResult(0, 0, 6, 3);
    auto cableBox = rectangleResult(1, 1, 1.2f, 1.2f, 7);
    auto waterStop = rectangleResult(3, 1, 3.2f, 1.2f, 13);
    slab->cableBoxes = {cableBox};
    slab->waterStops = {waterStop};
    const SplitRecords records = planSlabSplits({slab}, laterPourSetting());
    ASSERT_EQ(records.size(), 1u);
    // Planning writes to the caller's own items, so these two have gained a setting although they
    // were handed over without one.
    ASSERT_TRUE(cableBox->cableBoxSetting);
    ASSERT_TRUE(waterStop->waterStopSetting);
    EXPECT_EQ(cableBox->cableBoxSetting->name, "Missed");
    EXPECT_EQ(waterStop->waterStopSetting->name, "Missed");
    // The placeholders went into libraries shared by the whole program, so they are cleared to
    // keep other tests from finding them.
    getPropertyLibrary(kPropertyCableBox).clear();
    getPropertyLibrary(kPropertyWaterStop).clear();
}
