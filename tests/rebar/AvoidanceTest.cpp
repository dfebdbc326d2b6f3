// Beam bar avoidance on small generated crossings: a fake clash check finds bars closer than the
// distance it is given (closest points of their segments, brute force) and writes the entries,
// so each test sees which bar is cranked or shifted and by how much.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "beam/Beam2.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "rebar/BeamBarAvoidance.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarConflictProcessor.h"
#include "rebar/RebarData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using V = VORN::Vector3;

// Each point gets zero as its second argument, so the result is a plain run of straight edges.
SingleLine line(const std::vector<V>& points)
{
    SingleLine l;
    for (const V& p : points)
        l.addPoint(p, 0.0f);
    return l;
}

// Closest distance of two segments and the midpoint of the closest points.
float segmentDistance(V p1, V q1, V p2, V q2, V& mid)
{
    // Points on the segments are p1 + s * d1 and p2 + t * d2, with s and t kept within 0 to 1. For
    // (0,0,0)-(2,0,0) and (3,0,1)-(3,0,5), s is cut from 1.5 to 1, t from -0.25 to 0, and s is
    // worked out again as 1. The closest points are then (2,0,0) and (3,0,1), with their midpoint
    // at (2.5,0,0.5).
    const V d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = d1.dotProduct(d1), e = d2.dotProduct(d2), f = d2.dotProduct(r);
    float s = 0, t = 0;
    // Two segments shrunk to points leave s and t at 0; the branches keep the divisions below away
    // from a zero length.
    if (a <= 1e-12f && e <= 1e-12f) {
    } else if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = d1.dotProduct(r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = d1.dotProduct(d2), denom = a * e - b * b;
            // For parallel segments the denominator vanishes, so s starts at 0 and t follows from
            // it.
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is cut to an end of the second segment, the earlier s no longer belongs to it
            // and is worked out again for that end point.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const V c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    mid = (c1 + c2) * 0.5f;
    return (c1 - c2).length();
}

// Takes the base lines when the bar has them and its shape lines otherwise, with the offset added.
// The points of all lines are joined into one run; bars from addBar have a single line, so no
// false edge arises between lines there.
std::vector<V> barPoints(const RebarData& bar)
{
    std::vector<V> out;
    for (const SingleLine& l : bar.baseLines.empty() ? bar.shape.lines : bar.baseLines)
        for (const auto& v : l.vertices)
            out.push_back(v.position() + bar.offset);
    return out;
}

// Returns the member lists a test fills in and records the distances and texts it is given. The
// member lists hold raw pointers, so the test must keep those objects alive for as long as the
// lists are used.
class FakeServices : public AvoidanceServices {
public:
    std::vector<BaseObject*> beamList, panelList;
    std::vector<std::shared_ptr<RebarData>> bars;  // every bar the check looks at
    std::vector<float> distances;
    std::vector<std::string> printed;

    void checkClashes(bool, bool pairCheck, const ClipPlanes*, float distance) override
    {
        // Recorded before the early return, so calls without a pair check are counted as well.
        distances.push_back(distance);
        for (auto& b : bars)
            b->clashEntries.clear();
        // Old entries are already cleared at this point: a call without a pair check leaves the
        // bars with no clashes.
        if (!pairCheck)
            return;
        for (size_t i = 0; i < bars.size(); ++i)
            for (size_t k = i + 1; k < bars.size(); ++k) {
                RebarData& a = *bars[i];
                RebarData& b = *bars[k];
                // Bars of one group are not checked against each other, so a beam's own
                // neighbouring bars give no entries.
                if (a.owner == b.owner)
                    continue;
                const std::vector<V> pa = barPoints(a), pb = barPoints(b);
                for (size_t ea = 1; ea < pa.size(); ++ea)
                    for (size_t eb = 1; eb < pb.size(); ++eb) {
                        V mid;
                        // The radii are added to the given distance: two bars of radius 0.01
                        // checked at 0.07 clash when their axes are closer than 0.09.
                        if (segmentDistance(pa[ea - 1], pa[ea], pb[eb - 1], pb[eb], mid) < a.radius + b.radius + distance) {
                            // Edges are numbered by their end point, so the first edge is 1. Both
                            // bars get an entry at the same midpoint, each naming the other bar
                            // and its own edge; a pair can get several entries if more than one
                            // pair of edges is close.
                            a.clashEntries.push_back({bars[k], static_cast<int32_t>(ea), mid});
                            b.clashEntries.push_back({bars[i], static_cast<int32_t>(eb), mid});
                        }
                    }
            }
    }
    std::vector<BaseObject*> beams() override { return beamList; }
    std::vector<BaseObject*> panels() override { return panelList; }
    std::vector<BaseObject*> columnList;
    std::vector<BaseObject*> columnBeams;
    std::vector<V> outline;
    std::vector<BaseObject*> columns() override { return columnList; }
    std::vector<BaseObject*> beamsAtColumn(BaseObject&) override { return columnBeams; }
    std::vector<V> columnOutline(BaseObject&) override { return outline; }
    void print(const std::string& text) override { printed.push_back(text); }
    // The clock stands still, so the elapsed time printed at the end of a run is 0.
    int64_t nowSeconds() override { return 100; }
};

class AvoidanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder is saved before the temporary one takes its place; TearDown needs it to
        // put things back.
        savedStart = startupFolder;
        setStartupFolderForTesting(dir.str());
        setRebarAvoidDistance(0.010f);
        fake = std::make_shared<FakeServices>();
        setAvoidanceServices(fake);
    }
    void TearDown() override
    {
        setAvoidanceServices(nullptr);
        // The distance is reset while the temporary folder is still in place, before the real
        // startup folder returns.
        setRebarAvoidDistance(0.010f);
        setStartupFolderForTesting(savedStart);
    }

    // A beam with one bar group; returns the group.
    RebarBatch* addBeam(int32_t level)
    {
        auto beam = makeObject<Beam2>();
        beam->level = level;
        auto group = makeObject<RebarBatch>();
        beam->addChild(group);
        // The beam keeps the group as a child; bottomBars and the returned pointer do not own it.
        beam->bottomBars = group.get();
        // This list keeps the beam alive, while beamList holds just a raw pointer. A test that
        // clears members must therefore clear beamList too.
        members.push_back(beam);
        fake->beamList.push_back(beam.get());
        return group.get();
    }

    // Adds the bar to the group and to the fake's list; a bar missing from that list is never seen
    // by the fake check. The points are stored without any offset, so tests that need one assign
    // it afterwards.
    std::shared_ptr<RebarData> addBar(RebarBatch* group, int32_t kind, float radius, const std::vector<V>& pts)
    {
        auto bar = group->addRebar(kind);
        bar->assignRadius(radius);
        bar->editShape().lines = {line(pts)};
        // The axis runs from the first to the last point and is what the end zones are measured
        // on, so it has to agree with the line.
        bar->axisStart = pts.front();
        bar->axisEnd = pts.back();
        bar->axisSet = true;
        fake->bars.push_back(bar);
        return bar;
    }

    testsupport::TempDir dir;
    std::string savedStart;
    std::shared_ptr<FakeServices> fake;
    std::vector<std::shared_ptr<BaseObject>> members;
};

TEST_F(AvoidanceTest, SwapSidesExchangesEveryPairAndTwiceRestores)
{
    RebarData a, b;
    AvoidItem item;
    item.barA = &a;
    item.barB = &b;
    item.plateA = true;
    item.localA = V(1, 2, 3);
    item.point = V(4, 5, 6);
    item.edgeA = 3;
    item.edgeB = 7;
    item.refB = V(9, 9, 9);
    item.headroomA = 0.1f;
    item.endA = -1;
    item.endB = 1;
    item.planLow = 0.02f;
    item.planHigh = 0.01f;
    item.heightHigh = 0.05f;
    item.heightLow = 0.03f;
    AvoidItem s = item;
    s.swapSides();
    EXPECT_EQ(s.barA, &b);
    EXPECT_EQ(s.barB, &a);
    EXPECT_TRUE(s.plateB);
    EXPECT_FALSE(s.plateA);
    EXPECT_EQ(s.localB, V(1, 2, 3));
    EXPECT_EQ(s.point2, V(4, 5, 6));
    EXPECT_EQ(s.edgeA, 7);
    EXPECT_EQ(s.refA, V(9, 9, 9));
    EXPECT_FLOAT_EQ(s.headroomB, 0.1f);
    EXPECT_EQ(s.endA, 1);
    EXPECT_EQ(s.endB, -1);
    // The low and high amounts change places too, because the same separation seen from the other
    // bar runs the opposite way.
    EXPECT_FLOAT_EQ(s.planLow, 0.01f);
    EXPECT_FLOAT_EQ(s.planHigh, 0.02f);
    EXPECT_FLOAT_EQ(s.heightHigh, 0.03f);
    EXPECT_FLOAT_EQ(s.heightLow, 0.05f);
    EXPECT_TRUE(s.swapped);
    s.swapSides();
    EXPECT_EQ(s.barA, &a);
    EXPECT_FLOAT_EQ(s.planLow, 0.02f);
    EXPECT_FALSE(s.swapped);
}

TEST_F(AvoidanceTest, EndZonesAreTheFirstAndLastTwentyCentimetresOfTheAxis)
{
    struct Case {
        float c;
        int32_t end;
    };
    // On an axis from 0 to 6 the zones end at 0.2 and 5.8, so the values 0.01 to either side of
    // both limits are tried.
    const Case cases[] = {{0.0f, -1}, {0.19f, -1}, {0.21f, 0}, {2.5f, 0}, {5.79f, 0}, {5.81f, 1}, {6.0f, 1}};
    for (bool alongX : {true, false}) {
        RebarData bar;
        bar.axisStart = V(0, 0, 0);
        // The axis is slightly skewed, 6 one way and 0.5 the other, so the longer extent has to
        // decide which coordinate is measured. The other coordinate of the contact is fixed at 3,
        // and reading it by mistake would give the same answer for every case.
        bar.axisEnd = alongX ? V(6, 0, 0.5f) : V(0.5f, 0, 6);
        for (const Case& c : cases) {
            AvoidItem item;
            item.barA = item.barB = &bar;
            item.localA = item.localB = alongX ? V(c.c, 0, 3) : V(3, 0, c.c);
            classifyEnds(item);
            EXPECT_EQ(item.endA, c.end) << c.c << (alongX ? " along X" : " along Z");
            // Classified items keep their ends.
            item.localA = V(3, 3, 3);
            classifyEnds(item);
            // A fresh item at (3, 3, 3) would be in the middle and give 0, so the cases with -1
            // and 1 show that the first result is kept.
            EXPECT_EQ(item.endA, c.end);
        }
    }
}

TEST_F(AvoidanceTest, ShiftsFromPlanAndHeightOffsetsOfTheContact)
{
    // Bent bar A along X at the origin (radius 0.01), bar B of radius 0.006; distance 0.01.
    RebarData a(nullptr, RebarKind::Bend), b(nullptr, RebarKind::Plain);
    a.assignRadius(0.01f);
    b.assignRadius(0.006f);
    a.editShape().lines = {line({V(0, 0, 0), V(6, 0, 0)})};
    b.editShape().lines = {line({V(3, 0, -1), V(3, 0, 1)})};
    struct Case {
        V local;
        float reduction;
        float planLow, planHigh, heightLow, heightHigh;
    };
    // S = max(0.006 + 0.01, 0.01 + 0.006) + 0.01 - reduction; f = (0.006 + 0.005) / (0.01 + 0.005) + 1.
    const float f = 0.011f / 0.015f + 1.0f;
    // S is 0.026 and f about 1.733. A contact 0.004 to the +z side makes the low amount 0.026 -
    // 0.0069 = 0.0191 and the high one 0.0329; a contact 0.01 below the axis gives 0.0433 low and
    // 0.0087 high. A reduction of 0.006 lowers all four amounts to 0.020.
    const Case cases[] = {
        {V(3, 0, 0), 0.0f, 0.026f, 0.026f, 0.026f, 0.026f},
        {V(3, 0, 0.004f), 0.0f, 0.026f - 0.004f * f, 0.026f + 0.004f * f, 0.026f, 0.026f},
        {V(3, -0.01f, 0), 0.0f, 0.026f, 0.026f, 0.026f + 0.01f * f, 0.026f - 0.01f * f},
        {V(3, 0, 0), 0.006f, 0.020f, 0.020f, 0.020f, 0.020f},
    };
    for (const Case& c : cases) {
        AvoidItem item;
        item.barA = &a;
        item.barB = &b;
        item.edgeA = 1;
        item.localA = c.local;
        computeShifts(item, 0.01f, c.reduction, false);
        EXPECT_NEAR(item.planLow, c.planLow, 1e-6f);
        EXPECT_NEAR(item.planHigh, c.planHigh, 1e-6f);
        EXPECT_NEAR(item.heightLow, c.heightLow, 1e-6f);
        EXPECT_NEAR(item.heightHigh, c.heightHigh, 1e-6f);
    }
    // A plain bar along Z measures its plan offset along X; a hoop along X as well; no height part.
    RebarData plain(nullptr, RebarKind::Plain), hoop(nullptr, RebarKind::Hoop);
    for (RebarData* bar : {&plain, &hoop}) {
        bar->assignRadius(0.01f);
        bar->editShape().lines = {line({V(3, 0, -1), V(3, 0, 1)})};
        AvoidItem item;
        item.barA = bar;
        item.barB = &b;
        item.edgeA = 1;
        // The contact is 0.004 off the bar in x, which sets the plan amounts 0.0139 apart. It is
        // also 0.02 off in height, and that must not separate the two height amounts.
        item.localA = V(3.004f, 0.02f, 0.3f);
        computeShifts(item, 0.01f, 0, false);
        EXPECT_NEAR(item.planHigh - item.planLow, 2 * 0.004f * f, 1e-6f);
        EXPECT_NEAR(item.heightHigh, item.heightLow, 1e-7f);
    }
}

TEST_F(AvoidanceTest, ReachInPlanAroundTheClashEdge)
{
    RebarData bar;
    bar.assignRadius(0.01f);
    // The offset moves the whole bar, so edge 1 lies at z = 1 and edge 2 runs from z = 1 to 3; the
    // contact points below are given with the offset included.
    bar.assignOffset(V(0, 0, 1));
    bar.editShape().lines = {line({V(0, 0, 0), V(2, 0, 0), V(2, 0, 2)})};
    struct Case {
        int32_t edge;
        V local;
        bool within;
    };
    // r = 0.005 (half of 0.01); beside the segment r + radius counts, beyond its ends r alone.
    const Case cases[] = {
        {1, V(1, 5, 1.014f), true},   {1, V(1, 0, 1.016f), false}, {1, V(-0.004f, 0, 1), true},
        {1, V(-0.006f, 0, 1), false}, {2, V(2.014f, 0, 2), true},  {2, V(1, 0, 1), false},
    };
    // Beside edge 1 the limit is 0.015, so z = 1.014 is in and 1.016 is out; before its start the
    // limit is 0.005, so x = -0.004 is in and -0.006 is out. The first case has y = 5 and still
    // counts, since height plays no part in the reach.
    for (const Case& c : cases)
        EXPECT_EQ(withinReach(bar, c.edge, c.local, 0.01f), c.within) << c.edge << " " << c.local.x << " " << c.local.z;
}

TEST_F(AvoidanceTest, BeamRoundCranksTheBeamWhoseClashIsAtABarEnd)
{
    // Beam A's bottom bar ends at the joint (end zone); beam B's runs through it (middle). B has
    // the higher level, yet A's bar is cranked up, by the separation of its own distance.
    RebarBatch* ga = addBeam(0);
    RebarBatch* gb = addBeam(5);
    auto a = addBar(ga, RebarKind::Bend, 0.01f, {V(0, 0.05f, 3), V(3.0f, 0.05f, 3)});
    // The bars cross at x = 2.9, z = 3: that is 0.1 from the end of A's bar, inside its end zone,
    // and halfway along B's.
    auto b = addBar(gb, RebarKind::Bend, 0.01f, {V(2.9f, 0.05f, 0), V(2.9f, 0.05f, 6)});
    AvoidContext context;
    context.mode = 1;
    context.avoidDistance = 0.01f;
    EXPECT_TRUE(beamRound(context));
    ASSERT_EQ(fake->distances.size(), 1u);
    // The check is asked for the avoid distance plus 0.06, here 0.01 + 0.06.
    EXPECT_FLOAT_EQ(fake->distances[0], 0.07f);
    // S = 2 x 0.01 + 0.07 - 0.06.
    EXPECT_NEAR(a->endBend.y, 0.03f, 1e-5f);
    // Just the end next to the clash is bent; A's far end and both ends of B's bar stay as they
    // were.
    EXPECT_EQ(a->startBend, V::ZERO);
    EXPECT_EQ(b->startBend, V::ZERO);
    EXPECT_EQ(b->endBend, V::ZERO);
}

TEST_F(AvoidanceTest, BeamRoundMovesNothingForMiddleClashes)
{
    RebarBatch* ga = addBeam(0);
    RebarBatch* gb = addBeam(0);
    auto a = addBar(ga, RebarKind::Bend, 0.01f, {V(0, 0.05f, 3), V(6, 0.05f, 3)});
    // Both bars cross at 3 of 6, outside the end zones of either, so neither has an end to crank.
    auto b = addBar(gb, RebarKind::Bend, 0.01f, {V(3, 0.05f, 0), V(3, 0.05f, 6)});
    AvoidContext context;
    context.mode = 1;
    EXPECT_FALSE(beamRound(context));
    EXPECT_EQ(a->endBend, V::ZERO);
    EXPECT_EQ(b->endBend, V::ZERO);
}

TEST_F(AvoidanceTest, LockedBeamsKeepTheirBars)
{
    RebarBatch* ga = addBeam(0);
    RebarBatch* gb = addBeam(0);
    // Sets the lock flag on beam A, whose bar end lies at the joint and would otherwise be the one
    // cranked. B's clash is in the middle, so it cannot stand in for A.
    members[0]->stateFlags |= 0x10000;
    auto a = addBar(ga, RebarKind::Bend, 0.01f, {V(0, 0.05f, 3), V(3.0f, 0.05f, 3)});
    addBar(gb, RebarKind::Bend, 0.01f, {V(2.9f, 0.05f, 0), V(2.9f, 0.05f, 6)});
    AvoidContext context;
    context.mode = 1;
    beamRound(context);
    EXPECT_EQ(a->endBend, V::ZERO);
}

TEST_F(AvoidanceTest, SlabRoundCranksSlabBarsOrShiftsBeamHoops)
{
    struct Case {
        int32_t mode;
        bool slabBarMoves;
    };
    for (const Case& c : {Case{0x2, true}, Case{0x4, false}}) {
        // Both modes run in one test, so bars and beams of the first pass are taken out before the
        // second; otherwise they would clash with the new ones.
        fake->bars.clear();
        fake->beamList.clear();
        auto panel = makeObject<subPlate>();
        auto panelGroup = makeObject<RebarBatch>();
        panel->addChild(panelGroup);
        // The list is replaced in each pass because the panel it points to lives just as long as
        // the pass.
        fake->panelList = {panel.get()};
        RebarBatch* beamGroup = addBeam(0);
        // Slab bar along X through a hoop leg running along Z at x = 3.
        auto slabBar = addBar(panelGroup.get(), RebarKind::Plain, 0.005f, {V(0, 0, 0), V(6, 0, 0)});
        auto hoop = addBar(beamGroup, RebarKind::Hoop, 0.004f, {V(3, 0, -0.15f), V(3, 0, 0.15f)});
        AvoidContext context;
        context.mode = c.mode;
        context.avoidDistance = 0.01f;
        EXPECT_TRUE(slabRound(context));
        // The two radii and the distance add up to 0.019. With mode 0x2 the slab bar's end goes
        // that far in -z; with 0x4 the hoop goes that far in -x and the slab bar keeps its line.
        const float S = 0.005f + 0.004f + 0.01f;
        if (c.slabBarMoves) {
            EXPECT_NEAR(slabBar->endBend.z, -S, 1e-6f);
            EXPECT_EQ(hoop->offset, V::ZERO);
        } else {
            EXPECT_EQ(slabBar->endBend, V::ZERO);
            EXPECT_NEAR(hoop->offset.x, -S, 1e-5f);
        }
    }
}

TEST_F(AvoidanceTest, RunWorksWithItsOwnDistanceAndLeavesTheSettingAlone)
{
    // 50 mm: the beam rounds look for clashes at 110 mm, beyond what the setting may hold.
    setRebarAvoidDistance(0.050f);
    // The processor is not passed to the run, which reaches it by itself, so it has to exist
    // before the call. Its fields are set to unusual values to show which ones the run keeps and
    // which it resets.
    RebarConflictProcessor processor;
    processor.typePairs = {{1, 2}};
    processor.kindMask = 0x1234;
    processor.clipActive = true;
    processor.useFullShape = false;
    RebarBatch* ga = addBeam(0);
    RebarBatch* gb = addBeam(0);
    addBar(ga, RebarKind::Bend, 0.01f, {V(0, 0.05f, 3), V(3.0f, 0.05f, 3)});
    addBar(gb, RebarKind::Bend, 0.01f, {V(2.9f, 0.05f, 0), V(2.9f, 0.05f, 6)});
    AvoidContext context;
    runBeamBarAvoidance(context, 0x11, nullptr);
    ASSERT_FALSE(fake->distances.empty());
    // 0.050 from the setting plus 0.06; every check of the run has to use this distance, not just
    // the first.
    for (float d : fake->distances)
        EXPECT_NEAR(d, 0.11f, 1e-6f);
    EXPECT_FLOAT_EQ(getRebarAvoidDistance(), 0.050f);
    // The setting is stored as text in millimetres, so 0.050 reads back as 50.
    EXPECT_EQ(getSettingValue(currentUserName(), "RebarAvoidDistance"), "50");
    EXPECT_EQ(processor.typePairs, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    EXPECT_EQ(processor.kindMask, 0x1234u);
    // Type pairs and kind mask come through the run unchanged, while clipping is switched off and
    // the full shape is switched on, whatever they were before.
    EXPECT_FALSE(processor.clipActive);
    EXPECT_TRUE(processor.useFullShape);
    // A negative working distance means that none is set and the check goes by the setting; a
    // value left behind here would govern later checks.
    EXPECT_LT(processor.workingAvoidDistance, 0.0f);
    ASSERT_EQ(fake->printed.size(), 2u);
    EXPECT_EQ(fake->printed[0], "正在计算梁钢筋避让......");
    EXPECT_EQ(fake->printed[1], "已经完成梁钢筋避让， 耗时  0  秒 ");
}

TEST_F(AvoidanceTest, NoOptionsRunsNothingButResetsTheCheck)
{
    RebarConflictProcessor processor;
    processor.clipActive = true;
    processor.useFullShape = false;
    AvoidContext context;
    // Without options the run prints nothing and asks for no check, but the processor's clip and
    // shape flags are still reset.
    runBeamBarAvoidance(context, 0, nullptr);
    EXPECT_TRUE(fake->printed.empty());
    EXPECT_TRUE(fake->distances.empty());
    EXPECT_FALSE(processor.clipActive);
    EXPECT_TRUE(processor.useFullShape);
}

TEST_F(AvoidanceTest, BarBeyondLooksAtTheOtherBentBarsOfTheGroup)
{
    RebarBatch* g = addBeam(0);
    auto a = addBar(g, RebarKind::Bend, 0.01f, {V(0, 0, 0), V(6, 0, 0)});
    auto b = addBar(g, RebarKind::Bend, 0.01f, {V(0, 0, 0), V(6, 0, 0)});
    addBar(g, RebarKind::Plain, 0.01f, {V(0, 0, 0), V(6, 0, 0)})->assignOffset(V(0, 0, -1));
    // Both bent bars have the same points, so the offset alone puts b 0.1 above a in z. That is
    // beyond 0.05 but not beyond 0.15.
    b->assignOffset(V(0, 0, 0.1f));
    EXPECT_TRUE(barBeyondAbove(*a, 0.05f));
    EXPECT_FALSE(barBeyondAbove(*a, 0.15f));
    EXPECT_FALSE(barBeyondBelow(*a, 0.0f));  // the plain bar does not count
    // Seen from b, the other bent bar lies 0.1 lower, so the same pair answers in the opposite
    // direction.
    EXPECT_TRUE(barBeyondBelow(*b, 0.05f));
}

TEST_F(AvoidanceTest, TheCheckSeesTheWorkingDistanceBeyondTheSettingsRange)
{
    // Two crossing bars of beams 62 mm apart at their axes (radius 6 mm): no clash at the setting's
    // 10 mm, a clash at a working distance of 60 mm or more, even with 160 mm, which the setting
    // could never hold; afterwards the check uses the setting again.
    RebarConflictProcessor processor;
    processor.setWorkerCount(2);
    processor.setTypePair(true, 1);
    ObjectManager manager;
    // The direct check at the end is run on floors[0], so the building needs a floor.
    manager.currentBuilding().addFloor(1);
    RebarBatch* ga = addBeam(0);
    RebarBatch* gb = addBeam(0);
    auto x = addBar(ga, RebarKind::Bend, 0.006f, {V(-1, 0, 0), V(1, 0, 0)});
    auto y = addBar(gb, RebarKind::Bend, 0.006f, {V(0, 0.062f, -1), V(0, 0.062f, 1)});
    // The manager's check is replaced by one that runs the processor on just the two beams.
    // Entries are cleared first, so the counts below belong to a single run.
    manager.runClashCheck = [&](BaseObject&, bool, int, bool, bool) {
        for (const auto& bar : {x, y})
            bar->clashEntries.clear();
        processor.addPair(members[0], members[1], false, true);
        processor.run(true, 1);
    };
    // This is the base class and not the fake, so the distance goes through the manager to the
    // processor.
    AvoidanceServices services;
    struct Case {
        float distance;
        bool clash;
    };
    // With radii of 0.006 the limit is 0.012 plus the distance: 0.045 gives 0.057, short of the
    // 0.062 between the axes, and 0.060 gives 0.072.
    for (const Case& c : {Case{0.010f, false}, Case{0.045f, false}, Case{0.060f, true}, Case{0.160f, true}}) {
        services.checkClashes(false, true, nullptr, c.distance);
        EXPECT_EQ(x->clashEntries.size(), c.clash ? 1u : 0u) << c.distance;
        // The working distance is withdrawn after each call, so one case cannot affect the next.
        EXPECT_LT(processor.workingAvoidDistance, 0.0f);
    }
    // Called directly, without the services, the check falls back to the setting of 0.010; the
    // clash found at 0.160 just before must be gone.
    manager.runClashCheck(*manager.currentBuilding().floors[0], true, 0, false, true);
    EXPECT_TRUE(x->clashEntries.empty());
    EXPECT_FLOAT_EQ(getRebarAvoidDistance(), 0.010f);
}

TEST_F(AvoidanceTest, FirstBeamPassCranksTheBarOfTheHigherLevelAtNearlyParallelJoints)
{
    for (const auto& [levelA, levelB] : {std::pair{1, 0}, std::pair{0, 1}}) {
        fake->bars.clear();
        // The raw pointers are dropped before clearing members destroys the beams they point to.
        fake->beamList.clear();
        members.clear();
        RebarBatch* ga = addBeam(levelA);
        RebarBatch* gb = addBeam(levelB);
        // Bars overlapping by 0.2 m at a joint, crossing in plan at x = 3 at an angle of about 0.6 degrees.
        auto a = addBar(ga, RebarKind::Bend, 0.01f, {V(0, 0.05f, 0), V(3.1f, 0.05f, 0)});
        auto b = addBar(gb, RebarKind::Bend, 0.01f, {V(2.9f, 0.05f, 0.001f), V(6, 0.05f, -0.03f)});
        AvoidContext context;
        context.mode = 1;
        context.avoidDistance = 0.01f;
        beamJointFirstPass(context, true);
        RebarData& moved = levelA > levelB ? *a : *b;
        RebarData& kept = levelA > levelB ? *b : *a;
        // The joint is near the end of a's bar, at x = 3.1, but near the start of b's, at x = 2.9,
        // so the bend to look at depends on which bar moves.
        const V& bend = levelA > levelB ? moved.endBend : moved.startBend;
        // The radii alone add up to 0.02, so the lift has to be more than what makes the bars
        // touch.
        EXPECT_GT(bend.y, 0.02f) << levelA;
        EXPECT_EQ(kept.startBend, V::ZERO);
        EXPECT_EQ(kept.endBend, V::ZERO);
        ASSERT_EQ(context.appliedItems.size(), 1u);
        // The moved bar is side A of the applied item whichever beam was added first, so the sides
        // are exchanged when needed.
        EXPECT_EQ(context.appliedItems[0].barA, &moved);
    }
}

// A minimal column for the pass: it has a type flag and no collision data of its own. The flag is
// a member because getTypeFlag returns a reference to it.
class ColumnMember : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    uint32_t flag = 0x2000;
};

TEST_F(AvoidanceTest, ColumnPassShiftsBeamBarsOffTheColumnBars)
{
    // A column bar at (6, z = 0) keeps [-0.02, 0.02] (distance 0.01 + radius 0.01). Beam bars of
    // radius 0.008 run along X to x = 6.1, placed by their offsets.
    struct Case {
        float z1, z2;
        float shift1, shift2;
    };
    // A beam bar of radius 0.008 clears the column bar from z = 0.028 on, so one at 0.005 moves by
    // 0.023. In the second case it then reaches up to 0.036 and overlaps the next bar, which
    // begins at 0.022. A bar at 0.05 begins at 0.042 and needs no shift.
    const Case cases[] = {
        {0.005f, 0.1f, 0.023f, 0.0f},    // up past the interval; the bar above leaves room
        {0.005f, 0.03f, 0.023f, 0.0f},   // every variant overlaps the next bar: the amount stays
        {-0.005f, -0.1f, -0.023f, 0.0f}, // the mirror case goes down
        {0.05f, 0.1f, 0.0f, 0.0f},       // clear of the column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z1);
        fake->bars.clear();
        fake->beamList.clear();
        members.clear();
        auto column = makeObject<ColumnMember>();
        auto columnGroup = makeObject<RebarBatch>();
        column->addChild(columnGroup);
        addBar(columnGroup.get(), RebarKind::Plain, 0.01f, {V(6, -3, 0), V(6, 0, 0)});
        fake->columnList = {column.get()};
        // The outline is a 0.4 square around (6, 0) in plan; the beam bars end at x = 6.1, inside
        // it.
        fake->outline = {V(5.8f, 0, -0.2f), V(6.2f, 0, -0.2f), V(6.2f, 0, 0.2f), V(5.8f, 0, 0.2f)};
        RebarBatch* g = addBeam(0);
        // Must follow addBeam: members.back() is the beam just added, as the column itself is not
        // kept in members.
        fake->columnBeams = {members.back().get()};
        auto b1 = addBar(g, RebarKind::Bend, 0.008f, {V(0, 0, 0), V(6.1f, 0, 0)});
        auto b2 = addBar(g, RebarKind::Bend, 0.008f, {V(0, 0, 0), V(6.1f, 0, 0)});
        b1->assignOffset(V(0, 0, c.z1));
        b2->assignOffset(V(0, 0, c.z2));
        AvoidContext context;
        context.mode = 1;
        context.avoidDistance = 0.01f;
        beamColumnPass(context);
        EXPECT_NEAR(b1->endBend.z, c.shift1, 1e-5f);
        EXPECT_NEAR(b2->endBend.z, c.shift2, 1e-5f);
        // The start of the bar, 6 m from the column, is left alone.
        EXPECT_EQ(b1->startBend, V::ZERO);
    }
}

}  // namespace
}  // namespace zel
