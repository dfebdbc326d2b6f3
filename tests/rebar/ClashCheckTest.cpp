// The bar clash check on the CPU: the segment test against CGAL's exact distances, candidate
// pruning against CGAL's box intersection, and the check's rules on small hand-made members.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <map>
#include <random>
#include <set>

#include "ClashTestBuilding.h"
#include "TestSupport.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/cgal/ClashOracle.h"
#include "rebar/ComputeJobManager.h"
#include "rebar/RebarConflictProcessor.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

using clashtest::Member;
using clashtest::polyline;
using V = VORN::Vector3;

// Widening a float to double loses nothing, so the exact test works on the same points as the
// float test.
std::array<double, 3> d3(const V& v) { return {v.x, v.y, v.z}; }

// One task of two one-segment ranges, B first as the check lays them out.
ClashResult testSegments(const V& b0, const V& b1, float rb, const V& a0, const V& a1, float ra, uint32_t clearMm = 0)
{
    // Each vertex carries a code made of the radius code and its index within its own range, which
    // is why both ranges start again at 0.
    const ClashVertex v[4] = {{b0.x, b0.y, b0.z, makeClashCode(clashRadiusCode(rb), 0)},
                              {b1.x, b1.y, b1.z, makeClashCode(clashRadiusCode(rb), 1)},
                              {a0.x, a0.y, a0.z, makeClashCode(clashRadiusCode(ra), 0)},
                              {a1.x, a1.y, a1.z, makeClashCode(clashRadiusCode(ra), 1)}};
    ClashTask t;
    // Range A is vertices 2 and 3, range B vertices 0 and 1. If the array is laid out in another
    // order, both first indices must follow.
    t.countA = 2;
    t.firstA = 2;
    // The clearance in whole millimetres takes the top 8 bits and the vertex count of B the bits
    // below: a clearance of 10 gives 0x0A000002. More than 255 mm would not fit.
    t.countAndClearance = 2u | (clearMm << 24);
    t.firstB = 0;
    return clashTestTask(v, t);
}

// The expected verdict from the exact distance: nullopt inside the band around the threshold.
std::optional<bool> exactVerdict(const V& b0, const V& b1, float rb, const V& a0, const V& a1, float ra)
{
    const cgal::SegmentRelation rel = cgal::exactSegmentRelation(d3(b1), d3(b0), d3(a1), d3(a0));
    // The nearest points are not unique, as with parallel segments that overlap, so it is
    // undecided whether an end or the inside is nearest and no limit can be chosen.
    if (rel.tie)
        return std::nullopt;
    // The radii go through the same coding as in the check, so a radius rounded by the code does
    // not count as a disagreement.
    const double rp = clashRadius(makeClashCode(clashRadiusCode(rb), 0));
    const double rq = clashRadius(makeClashCode(clashRadiusCode(ra), 0));
    // Two sides that pass each other, or two ends, clash below the sum of the radii. Where the end
    // of one segment is nearest to the inside of the other, only the radius of the ending bar
    // counts: with 6 mm each, an end 5 mm from the other axis clashes and one 8 mm away does not.
    double limit = rp + rq;
    if (!rel.interiorP && rel.interiorQ)
        limit = rp;
    else if (rel.interiorP && !rel.interiorQ)
        limit = rq;
    const double d = std::sqrt(rel.distanceSquared);
    // Within 0.2 mm of the limit, float arithmetic may fall on either side, so no verdict is
    // given.
    if (std::fabs(d - limit) < 2e-4)
        return std::nullopt;
    return d < limit;
}

TEST(ClashSegmentTest, AgreesWithExactDistanceOnHandMadeConfigurations)
{
    struct Case {
        const char* name;
        V b0, b1;
        V a0, a1;
        float r;
        bool hit;
    };
    // Two sides clash below 12 mm, hence 11 mm and 13 mm in the crossing cases. Parallel bars must
    // also overlap lengthwise: 1 mm apart sideways but with a gap along the axis is no clash.
    const float r = 0.006f;
    const Case cases[] = {
        {"crossing, touching", V(-1, 0, 0), V(1, 0, 0), V(0, 0.011f, -1), V(0, 0.011f, 1), r, true},
        {"crossing, apart", V(-1, 0, 0), V(1, 0, 0), V(0, 0.013f, -1), V(0, 0.013f, 1), r, false},
        {"parallel, overlapping", V(0, 0, 0), V(2, 0, 0), V(1, 0.010f, 0), V(3, 0.010f, 0), r, true},
        {"parallel, side by side apart", V(0, 0, 0), V(2, 0, 0), V(1, 0.015f, 0), V(3, 0.015f, 0), r, false},
        {"parallel, no overlap", V(0, 0, 0), V(1, 0, 0), V(1.5f, 0.001f, 0), V(3, 0.001f, 0), r, false},
        {"end-on, gap", V(0, 0, 0), V(1, 0, 0), V(1.02f, 0, 0.0f), V(2, 0, 0.3f), r, false},
        {"end-on, touching", V(0, 0, 0), V(1, 0, 0), V(1.004f, 0.001f, -0.5f), V(1.004f, 0.001f, 0.5f), r, true},
        {"T-shaped, end into the side", V(0, 0, 0), V(1, 0, 0), V(1.005f, 0, -1), V(1.005f, 0, 1), r, true},
        {"T-shaped, end short of the side", V(0, 0, 0), V(1, 0, 0), V(1.008f, 0, -1), V(1.008f, 0, 1), r, false},
        {"skew, far ends", V(0, 0, 0), V(1, 0, 0), V(1.5f, 1, 0), V(2.5f, 1, 1), r, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An edge is named by the index of the vertex where it ends, which is at least 1, so 0 is
        // free to mean no hit.
        const bool got = testSegments(c.b0, c.b1, c.r, c.a0, c.a1, c.r).edgeB != 0;
        EXPECT_EQ(got, c.hit);
        // The hand-written expectation is itself checked against the exact distance wherever that
        // gives a verdict; ties and near-limit cases rest on the table alone.
        if (auto want = exactVerdict(c.b0, c.b1, c.r, c.a0, c.a1, c.r)) {
            EXPECT_EQ(got, *want);
        }
    }
}

TEST(ClashSegmentTest, AgreesWithExactDistanceOnRandomSegments)
{
    // A fixed seed, so a failing case number points to the same segments on the next run with the
    // same library.
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<float> coord(-0.3f, 0.3f);
    std::uniform_real_distribution<float> radius(0.002f, 0.02f);
    int compared = 0, hits = 0;
    for (int i = 0; i < 20000; ++i) {
        const V b0(coord(rng), coord(rng), coord(rng)), b1(coord(rng), coord(rng), coord(rng));
        V a0(coord(rng), coord(rng), coord(rng)), a1(coord(rng), coord(rng), coord(rng));
        // Random directions are seldom close to parallel, so every fourth pair is a shifted copy.
        // The extra 0.01 on one end keeps it from being exactly parallel.
        if (i % 4 == 0) {  // nearly parallel neighbours
            const V shift(coord(rng) * 0.1f, coord(rng) * 0.1f, coord(rng) * 0.1f);
            a0 = b0 + shift + V(0.01f, 0, 0);
            a1 = b1 + shift;
        }
        const float rb = radius(rng), ra = radius(rng);
        // Below a sine of about 0.0105 the test takes the segments as parallel and measures at
        // the middle of their overlap, a rule of its own: those pairs are the hand-made cases.
        const V ub = (b1 - b0).normalisedCopy(), ua = (a1 - a0).normalisedCopy();
        // The bound of 0.02 leaves a margin above the sine of 0.0105, where rounding could tip a
        // pair into the parallel rule.
        if (ub.crossProduct(ua).length() < 0.02f)
            continue;
        const auto want = exactVerdict(b0, b1, rb, a0, a1, ra);
        if (!want)
            continue;
        const ClashResult got = testSegments(b0, b1, rb, a0, a1, ra);
        ASSERT_EQ(got.edgeB != 0, *want) << "case " << i;
        ++compared;
        hits += *want;
    }
    // Pairs are skipped above for two reasons. These minimums make sure that enough of the 20000
    // remain, and that real clashes are among them.
    EXPECT_GT(compared, 12000);
    EXPECT_GT(hits, 500);
}

// ---- Members -------------------------------------------------------------------------------------

struct Scene {
    // Keeps the members alive for the whole test; the groups and bars hang below them.
    std::vector<std::shared_ptr<BaseObject>> members;

    std::shared_ptr<Member> member(uint32_t flag)
    {
        auto m = makeObject<Member>(flag);
        members.push_back(m);
        return m;
    }
    // The parent keeps the group once the local pointer is gone, so the returned reference is good
    // for as long as the member lives.
    static RebarBatch& group(BaseObject& m)
    {
        auto g = makeObject<RebarBatch>();
        m.addChild(g);
        return *g;
    }
    static std::shared_ptr<RebarData> bar(RebarBatch& g, const V& a, const V& b, float r = 0.006f,
                                          int32_t kind = RebarKind::Plain)
    {
        auto bar = g.addRebar(kind);
        bar->assignRadius(r);
        // Replaces the lines outright, without hooks, so the tested geometry is exactly the one
        // segment given.
        bar->editShape().lines = {polyline({a, b})};
        return bar;
    }
};

class ClashCheckTest : public ::testing::Test {
protected:
    // Switches to a temporary start-up folder before setting the avoid distance, because that
    // setter also records a user setting. Each test thus begins with 10 mm, whatever an earlier
    // one set. Three workers make the check run in parallel even on small scenes.
    void SetUp() override
    {
        savedStart_ = startupFolder;
        setStartupFolderForTesting(dir_.str());
        setRebarAvoidDistance(0.010f);
        processor_.setWorkerCount(3);
    }
    void TearDown() override { setStartupFolderForTesting(savedStart_); }

    // A run empties the queues, so a test can call this several times and each call checks just
    // the pair given.
    void runPair(const std::shared_ptr<BaseObject>& a, const std::shared_ptr<BaseObject>& b)
    {
        processor_.addPair(a, b, false, true);
        processor_.run(true, 1);
    }

    // Declared first and so destroyed last, after the processor and the scene.
    testsupport::TempDir dir_;
    std::string savedStart_;
    RebarConflictProcessor processor_;
    Scene scene_;
};

TEST_F(ClashCheckTest, EmptyQueuesChangeNothingAndTakeNoBusyState)
{
    int busy = 0;
    // Counts calls in either direction, on or off, so even a balanced pair would be noticed. With
    // nothing queued the run must return before it signals.
    processor_.busyHook = [&](bool) { ++busy; };
    processor_.run(true, 1);
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(processor_.vertices.empty());
}

TEST_F(ClashCheckTest, AvoidDistanceCountsBetweenMembersOnly)
{
    processor_.setTypePair(true, 1);  // beam with beam
    // Crossing bars of radius 6 mm: between members the two keep 12 + 10 mm apart.
    for (const auto& [gap, between, inside] : std::vector<std::tuple<float, bool, bool>>{
             {0.0219f, true, false}, {0.0221f, false, false}, {0.0119f, true, true}, {0.0121f, true, false}}) {
        SCOPED_TRACE(gap);
        // New members in every round, so entries from an earlier gap cannot be counted again.
        auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
        auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
        auto x = Scene::bar(Scene::group(*a), V(-1, 0, 0), V(1, 0, 0));
        auto y = Scene::bar(Scene::group(*b), V(0, gap, -1), V(0, gap, 1));
        runPair(a, b);
        EXPECT_EQ(x->clashEntries.size(), between ? 1u : 0u);
        EXPECT_EQ(y->clashEntries.size(), between ? 1u : 0u);
        if (between) {
            // A clash is recorded on both bars, each entry naming the other one.
            EXPECT_EQ(x->clashEntries[0].other.lock(), y);
            EXPECT_EQ(y->clashEntries[0].other.lock(), x);
            // The recorded point lies halfway between the two axes, at gap / 2.
            EXPECT_NEAR(x->clashEntries[0].point.y, gap / 2, 1e-6);
        }
        // The same two bars in one member: no avoid distance.
        auto c = scene_.member(RebarConflictProcessor::kBeamFlag);
        // The bars go into two groups, so the result does not depend on checkWithinGroup, which
        // this test leaves alone.
        RebarBatch& g1 = Scene::group(*c);
        RebarBatch& g2 = Scene::group(*c);
        auto s = Scene::bar(g1, V(-1, 0, 0), V(1, 0, 0));
        auto t = Scene::bar(g2, V(0, gap, -1), V(0, gap, 1));
        processor_.selfObjects.push_back(c);
        processor_.run(true, 1);
        EXPECT_EQ(s->clashEntries.size(), inside ? 1u : 0u);
    }
}

TEST_F(ClashCheckTest, PairQueuedTwiceOrBothWaysIsCheckedOnce)
{
    processor_.setTypePair(true, 1);
    auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto x = Scene::bar(Scene::group(*a), V(-1, 0, 0), V(1, 0, 0));
    auto y = Scene::bar(Scene::group(*b), V(0, 0.01f, -1), V(0, 0.01f, 1));
    // Queued as a-b, b-a and a-b again: the order within a pair does not matter, and the three
    // count as one. The doubled self entry adds nothing, since a holds a single bar.
    processor_.addPair(a, b, false, true);
    processor_.addPair(b, a, false, true);
    processor_.addPair(a, b, false, true);
    processor_.selfObjects = {a, a};
    processor_.run(true, 1);
    // Any repeated check would add a second entry to each bar.
    EXPECT_EQ(x->clashEntries.size(), 1u);
    EXPECT_EQ(y->clashEntries.size(), 1u);
    EXPECT_TRUE(processor_.selfObjects.empty());
    // Both queues must be empty afterwards, or the next run would check the same members again.
    EXPECT_TRUE(processor_.objectPairs.empty());
}

TEST_F(ClashCheckTest, PairCheckTestsEveryItemOfOneMemberAgainstEveryItemOfTheOtherOnce)
{
    processor_.setTypePair(true, 1);
    auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
    RebarBatch& ga = Scene::group(*a);
    RebarBatch& gb1 = Scene::group(*b);
    RebarBatch& gb2 = Scene::group(*b);
    // Two bars of a cross three bars of b in two groups; b's own bars also cross each other.
    auto a1 = Scene::bar(ga, V(-1, 0, 0), V(1, 0, 0));
    auto a2 = Scene::bar(ga, V(-1, 0, 0.5f), V(1, 0, 0.5f));
    auto b1 = Scene::bar(gb1, V(0, 0.01f, -1), V(0, 0.01f, 1));
    auto b2 = Scene::bar(gb1, V(0.3f, 0.01f, -1), V(0.3f, 0.01f, 1));
    auto b3 = Scene::bar(gb2, V(-0.5f, 0.01f, -1), V(-0.5f, 0.01f, 1));
    auto b4 = Scene::bar(gb2, V(-1, 0.01f, 0.2f), V(1, 0.01f, 0.2f));  // crosses b1..b3 only
    runPair(a, b);
    // Each bar of a crosses b1, b2 and b3, 10 mm off their axes. In turn each of those three
    // crosses two bars of a. b4 runs parallel to a's bars, 0.2 and 0.3 m away.
    EXPECT_EQ(a1->clashEntries.size(), 3u);
    EXPECT_EQ(a2->clashEntries.size(), 3u);
    for (const auto& bar : {b1, b2, b3})
        EXPECT_EQ(bar->clashEntries.size(), 2u);
    EXPECT_TRUE(b4->clashEntries.empty());  // b's bars are not tested against each other here
}

TEST_F(ClashCheckTest, SelfCheckVisitsEachUnorderedPairOnceAndSkipsHoopsAndRings)
{
    auto m = scene_.member(RebarConflictProcessor::kBeamFlag);
    processor_.setTypePair(true, 1);
    // x and y share a group, so their clash is found only with this switched on.
    processor_.checkWithinGroup = true;
    RebarBatch& g1 = Scene::group(*m);
    RebarBatch& g2 = Scene::group(*m);
    auto x = Scene::bar(g1, V(-1, 0, 0), V(1, 0, 0));
    auto y = Scene::bar(g1, V(0, 0.01f, -1), V(0, 0.01f, 1));
    auto z = Scene::bar(g2, V(-1, 0.005f, -1), V(1, 0.005f, 1));
    // The hoop and the ring each cut straight through x, so it is only their kind that keeps them
    // out of the results.
    auto hoop = Scene::bar(g2, V(0.1f, -1, 0), V(0.1f, 1, 0), 0.004f, RebarKind::Hoop);
    auto ring = Scene::bar(g1, V(-0.1f, -1, 0), V(-0.1f, 1, 0), 0.004f, RebarKind::Ring);
    processor_.selfObjects.push_back(m);
    processor_.run(true, 1);
    // The three bars clash pairwise, which gives each of them two entries. Visiting a pair in both
    // orders would give four.
    EXPECT_EQ(x->clashEntries.size(), 2u);
    EXPECT_EQ(y->clashEntries.size(), 2u);
    EXPECT_EQ(z->clashEntries.size(), 2u);
    EXPECT_TRUE(hoop->clashEntries.empty());
    EXPECT_TRUE(ring->clashEntries.empty());
}

TEST_F(ClashCheckTest, BarPassingAHoleInPlanClashesAtAnyHeight)
{
    auto region = scene_.member(RebarConflictProcessor::kRegionFlag);
    auto panel = makeObject<subPlate>();
    region->addChild(panel);
    // Off the origin, so that a point reported in the panel's own coordinates differs from one in
    // world coordinates. The outline and the bars below are given in the panel's own.
    panel->setPositionPlain(V(10, 3, 0));
    SingleLine edge = polyline({V(0, 0, 0), V(4, 0, 0), V(4, 0, 4), V(0, 0, 4)});
    SingleLine hole = polyline({V(1, 0, 1), V(2, 0, 1), V(2, 0, 2), V(1, 0, 2)});
    // Marks the second line as a hole; the outline and its holes share one list.
    hole.kind = 1;
    panel->baseOutline.lines = {edge, hole};
    RebarBatch& g = Scene::group(*panel);
    // Cover 15 mm + radius 6 mm: 20 mm from the hole edge clashes, 22 mm does not.
    auto near = Scene::bar(g, V(0.2f, 0.05f, 0.98f), V(3.8f, 0.05f, 0.98f));
    auto far = Scene::bar(g, V(0.2f, 0.08f, 2.022f), V(3.8f, 0.08f, 2.022f));
    processor_.selfObjects.push_back(panel);
    processor_.run(true, 1);
    ASSERT_EQ(near->clashEntries.size(), 1u);
    // There is no second bar in this clash, so the entry's link to the other is empty. Code that
    // reads entries has to allow for that.
    EXPECT_TRUE(near->clashEntries[0].other.expired());
    EXPECT_NEAR(near->clashEntries[0].point.y, 3.05f, 1e-5);  // the bar's height, in world
    EXPECT_TRUE(far->clashEntries.empty());
}

TEST_F(ClashCheckTest, AvoidDistanceSettingIsClampedToWholeMillimetres)
{
    // 150 mm is cut to the upper bound of 100, -5 mm is raised to 0, and 12.4 mm becomes 12. The
    // function returns the value in use, in metres, while the setting is stored as text in
    // millimetres.
    EXPECT_FLOAT_EQ(setRebarAvoidDistance(0.150f), 0.100f);
    EXPECT_FLOAT_EQ(setRebarAvoidDistance(-0.005f), 0.0f);
    EXPECT_FLOAT_EQ(setRebarAvoidDistance(0.0124f), 0.012f);
    EXPECT_EQ(getSettingValue(currentUserName(), "RebarAvoidDistance"), "12");
}

TEST_F(ClashCheckTest, RunDoesNotReenterAndAlwaysClearsTheBusyState)
{
    processor_.setTypePair(true, 1);
    auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto x = Scene::bar(Scene::group(*a), V(-1, 0, 0), V(1, 0, 0));
    Scene::bar(Scene::group(*b), V(0, 0.01f, -1), V(0, 0.01f, 1));
    std::vector<bool> states;
    // Both hooks call run again from inside a run. The inner calls must return at once, without a
    // signal of their own: a run that got through would add further states to the list, or a
    // second entry to x.
    processor_.busyHook = [&](bool on) {
        states.push_back(on);
        processor_.run(false, 1);  // as the forced frame's update would
    };
    processor_.refreshMarkers = [&] { processor_.run(false, 1); };
    runPair(a, b);
    // On once and off once: the busy state ends with the run, even with calls coming in from the
    // hooks.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(x->clashEntries.size(), 1u);
}

TEST_F(ClashCheckTest, WithoutTheFullShapeBarsAreTestedWithTheirLinesBeforeHooks)
{
    processor_.setTypePair(true, 1);
    auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
    // The hook at the end of a's bar bends down onto b's bar; the line before the hook stays clear.
    auto hooked = Scene::bar(Scene::group(*a), V(-1, 0.2f, 0), V(0, 0.2f, 0));
    // The full shape reaches down to y = 0 at x = 0, within 10 mm of b's bar. The base line stays
    // at 0.2, about 190 mm clear of it, so the two settings must give different results.
    hooked->editShape().lines = {polyline({V(-1, 0.2f, 0), V(0, 0.2f, 0), V(0, 0, 0)})};
    hooked->editBaseLines() = {polyline({V(-1, 0.2f, 0), V(0, 0.2f, 0)})};
    auto other = Scene::bar(Scene::group(*b), V(0, 0.01f, -1), V(0, 0.01f, 1));
    for (const auto& [full, hits] : std::vector<std::pair<bool, size_t>>{{true, 1}, {false, 0}}) {
        // Emptied so that the second round counts just its own entries.
        hooked->clashEntries.clear();
        processor_.useFullShape = full;
        runPair(a, b);
        EXPECT_EQ(hooked->clashEntries.size(), hits) << full;
        if (hits) {
            EXPECT_EQ(hooked->clashEntries[0].lineIndex, 2);  // the edge ending at the hook's end
        }
    }
    processor_.useFullShape = true;
}

TEST_F(ClashCheckTest, EdgeIndicesCountOverAllLinesOfAnItem)
{
    processor_.setTypePair(true, 1);
    auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto twoLines = Scene::bar(Scene::group(*a), V(0, 0, 0), V(0, 0, 0));
    // The first line has three vertices, so those of the second are counted from 3. It lies 0.5
    // above b's bar and stays clear, so the hit must come from the last edge of the second line.
    twoLines->editShape().lines = {polyline({V(-1, 0.5f, 0), V(0, 0.5f, 0), V(1, 0.5f, 0)}),
                             polyline({V(-1, 0, 0.3f), V(-1, 0, 0), V(1, 0, 0)})};
    auto other = Scene::bar(Scene::group(*b), V(0, 0.01f, -1), V(0, 0.01f, 0.1f));
    runPair(a, b);
    ASSERT_EQ(twoLines->clashEntries.size(), 1u);
    EXPECT_EQ(twoLines->clashEntries[0].lineIndex, 3 + 2);  // vertex 2 of the second line
    ASSERT_EQ(other->clashEntries.size(), 1u);
    // The bar has one edge, from vertex 0 to vertex 1, and is named by its end, 1.
    EXPECT_EQ(other->clashEntries[0].lineIndex, 1);
}

TEST_F(ClashCheckTest, ClipVolumeKeepsOnlyItemsReachingIntoIt)
{
    processor_.setTypePair(true, 1);
    auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
    RebarBatch& ga = Scene::group(*a);
    RebarBatch& gb = Scene::group(*b);
    auto inside = Scene::bar(ga, V(-0.5f, 0, 0), V(0.5f, 0, 0));
    // Crosses its partner at x = 5 exactly as the pair at x = 0 does, so the clip volume alone
    // decides which of the two clashes is reported.
    auto outside = Scene::bar(ga, V(4.5f, 0, 0), V(5.5f, 0, 0));
    auto crossIn = Scene::bar(gb, V(0, 0.01f, -0.5f), V(0, 0.01f, 0.5f));
    auto crossOut = Scene::bar(gb, V(5, 0.01f, -0.5f), V(5, 0.01f, 0.5f));
    // |x| <= 1, |z| <= 1, y >= -1; plane 1 plays no part.
    processor_.clipPlanes = {VORN::Plane(V(1, 0, 0), 1.0f), VORN::Plane(V(0, 0, 0), -1.0f),
                             VORN::Plane(V(-1, 0, 0), 1.0f), VORN::Plane(V(0, 0, 1), 1.0f),
                             VORN::Plane(V(0, 0, -1), 1.0f), VORN::Plane(V(0, 1, 0), 1.0f)};
    processor_.clipActive = true;
    runPair(a, b);
    EXPECT_EQ(inside->clashEntries.size(), 1u);
    EXPECT_EQ(crossIn->clashEntries.size(), 1u);
    EXPECT_TRUE(outside->clashEntries.empty());
    EXPECT_TRUE(crossOut->clashEntries.empty());
    // The second run shows that the far pair does clash once the volume is off, so its absence
    // before was due to the clipping.
    processor_.clipActive = false;
    runPair(a, b);
    EXPECT_EQ(outside->clashEntries.size(), 1u);
}

TEST_F(ClashCheckTest, CandidatePruningDropsNoPairThatClashes)
{
    // Many short straight bars in two members; CGAL's box intersection and exact distances
    // decide which pairs must clash.
    processor_.setTypePair(true, 1);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0.0f, 3.0f), dir(-0.4f, 0.4f), rad(0.003f, 0.012f);
    auto a = scene_.member(RebarConflictProcessor::kBeamFlag);
    auto b = scene_.member(RebarConflictProcessor::kBeamFlag);
    std::vector<std::shared_ptr<RebarData>> bars[2];
    for (int side = 0; side < 2; ++side) {
        auto& m = side ? b : a;
        for (int gi = 0; gi < 3; ++gi) {
            RebarBatch& g = Scene::group(*m);
            for (int i = 0; i < 120; ++i) {
                // Heights are squeezed to between 0 and 0.6, which brings the 360 bars of each
                // side close enough together for a fair number of clashes.
                const V p(at(rng), at(rng) * 0.2f, at(rng));
                bars[side].push_back(Scene::bar(g, p, p + V(dir(rng), dir(rng), dir(rng)), rad(rng)));
            }
        }
    }
    runPair(a, b);
    // Each bar takes half the avoid distance, 5 mm here, so that two of them together keep the
    // full 10 mm.
    const float c = getRebarAvoidDistance() / 2;
    std::vector<cgal::Box3D> boxes[2];
    for (int side = 0; side < 2; ++side)
        for (const auto& bar : bars[side]) {
            const V& p = bar->shape.lines[0].vertices[0].position();
            const V& q = bar->shape.lines[0].vertices[1].position();
            // The box grows by the radius as the check rounds it, half the avoid distance and 0.1
            // mm to spare. Boxes that stay apart therefore mean axes farther apart than any limit
            // the check uses.
            const double g = clashRadius(makeClashCode(clashRadiusCode(bar->radius), 0)) + c + 1e-4;
            boxes[side].push_back({{std::min(p.x, q.x) - g, std::min(p.y, q.y) - g, std::min(p.z, q.z) - g},
                                   {std::max(p.x, q.x) + g, std::max(p.y, q.y) + g, std::max(p.z, q.z) + g}});
        }
    int mustClash = 0;
    std::set<std::pair<uint32_t, uint32_t>> boxPairs;
    for (const auto& pr : cgal::intersectingBoxPairs(boxes[0], boxes[1]))
        boxPairs.insert(pr);
    for (uint32_t i = 0; i < bars[0].size(); ++i)
        for (uint32_t j = 0; j < bars[1].size(); ++j) {
            bool linked = false;
            for (const auto& e : bars[0][i]->clashEntries)
                linked |= e.other.lock() == bars[1][j];
            // Boxes apart by CGAL's reckoning: the axes are farther apart than the limit.
            if (!boxPairs.count({i, j})) {
                // Checks the other direction as well: a pair whose boxes are apart must not be
                // reported.
                EXPECT_FALSE(linked) << i << " " << j;
                continue;
            }
            const auto& x = bars[0][i]->shape.lines[0].vertices;
            const auto& y = bars[1][j]->shape.lines[0].vertices;
            // exactVerdict knows no avoid distance, so each half is added to the radius. It then
            // also counts in the end rule, where only one of the two radii applies.
            const float rx = bars[0][i]->radius + c, ry = bars[1][j]->radius + c;
            // In the check the first member's bar is range B.
            const auto want = exactVerdict(x[0].position(), x[1].position(), rx, y[0].position(), y[1].position(), ry);
            // Pairs without a verdict, near the limit or tied, are left out; the others must agree
            // both ways.
            if (want && *want) {
                ++mustClash;
                EXPECT_TRUE(linked) << i << " " << j;
            } else if (want) {
                EXPECT_FALSE(linked) << i << " " << j;
            }
        }
    // Without a minimum, a scene with no clashes would pass without testing the pruning.
    EXPECT_GT(mustClash, 20);
}

class RecordingLog : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    // Joins level, colour and text into one string, so that a single list comparison checks all
    // three together with the order of the messages.
    void print(const std::string& text, int level, const std::string& colour) override
    {
        lines.push_back(std::to_string(level) + " " + colour + " " + text);
    }
    std::vector<std::string> lines;
};

TEST(ClashReportTest, TimingGoesToTheConsoleInWholeMillisecondsAndTenthsOfSeconds)
{
    // Not handed to the processor: it receives the messages by being in place before reportTiming
    // is called.
    RecordingLog log;
    RebarConflictProcessor p;
    // These are static, so they are set on the class and not on p. 12345 µs is cut to 12 ms. The
    // conflict time is the difference, 2249654 µs, cut to 2249 ms, while the total of 2.261999 s
    // is rounded to 2.3.
    RebarConflictProcessor::prepareMicros = 12345;
    RebarConflictProcessor::totalMicros = 2261999;
    p.reportTiming();
    // Changes the tag at the end of the second message and nothing else.
    p.usedGpu = true;
    p.reportTiming();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "4 FF000000 prepare data spend 12 ms, caculat conflict spend 2249 ms",
                             "3 FF000000 全楼碰撞检测完成，耗时 2.3 秒 ( CPU )",
                             "4 FF000000 prepare data spend 12 ms, caculat conflict spend 2249 ms",
                             "3 FF000000 全楼碰撞检测完成，耗时 2.3 秒 ( GPU )",
                         }));
}

TEST(ComputeJobLayoutTest, BatchSizeAndGroupLayoutFollowTheLimits)
{
    ComputeJobManager manager;
    manager.maxGroupSize = {1024, 1024, 64};
    manager.maxGroupCount = {65535, 65535, 65535};
    EXPECT_EQ(manager.batchSize(), 1048576u);
    auto job = std::make_shared<ComputerShaderJob>(&manager);
    // One million is below the batch size of 1048576 and so fits in a single batch.
    job->setInvocationCount(1000000);
    EXPECT_EQ(job->threadsPerGroup, (std::array<uint32_t, 3>{64, 1, 1}));
    // 1000000 / 64 is exactly 15625 groups. That is under the limit of 65535 for one direction, so
    // the other two stay at 1.
    EXPECT_EQ(job->groupCount, (std::array<uint32_t, 3>{15625, 1, 1}));
    // Setting the count puts the job in its manager's queue; doing so again must not queue it
    // twice.
    job->setInvocationCount(1000000);
    EXPECT_EQ(manager.pendingJobs.size(), 1u);
    manager.pendingJobs.clear();
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Members with recognised groups: a slab region of two panels carried by a beam that frames
// into a column with two more beams, one of them far away.
TEST(ClashNeighbourTest, NeighbourPairsFollowTheGroupLinksAndTheBoxes)
{
    RebarConflictProcessor p;
    // Switches on every type pair used here, so a missing pair is due to the links or the boxes
    // and not to the type filter.
    for (int i = 0; i < 6; ++i)
        p.setTypePair(true, i);
    // Takes the centre and the half sizes: the first panel spans 0 to 6 in x, the second 6 to 12,
    // and they touch at x = 6.
    auto box = [](BaseObject& m, V centre, V half) { m.localBounds = VORN::Aabb(centre, half); };
    auto slab = std::make_shared<SearchResult>(4);
    auto beamGroup1 = std::make_shared<SearchResult>(3);
    auto beamGroup2 = std::make_shared<SearchResult>(3);
    auto farGroup = std::make_shared<SearchResult>(3);
    auto columnGroup = std::make_shared<SearchResult>(1);
    // Links are one-way in themselves, so each is added from both sides for the search to start at
    // either group.
    auto link = [](const std::shared_ptr<SearchResult>& a, const std::shared_ptr<SearchResult>& b) {
        a->addLink(b);
        b->addLink(a);
    };
    link(slab, beamGroup1);
    link(beamGroup1, columnGroup);
    link(columnGroup, beamGroup2);
    link(columnGroup, farGroup);

    auto region = makeObject<Member>(RebarConflictProcessor::kRegionFlag);
    region->linkReference(slab);
    auto p1 = makeObject<subPlate>();
    auto p2 = makeObject<subPlate>();
    region->addChild(p1);
    region->addChild(p2);
    box(*p1, V(3, 0, 3), V(3, 0.1f, 3));
    box(*p2, V(9, 0, 3), V(3, 0.1f, 3));
    auto beam1 = makeObject<Member>(RebarConflictProcessor::kBeamFlag);
    beam1->linkReference(beamGroup1);
    // Spans x from 0 to 12 along the edge of both panels. Its far end overlaps the second beam,
    // which lies between 11.8 and 12.2.
    box(*beam1, V(6, -0.2f, 0), V(6, 0.3f, 0.2f));
    auto beam2 = makeObject<Member>(RebarConflictProcessor::kBeamFlag);
    beam2->linkReference(beamGroup2);
    box(*beam2, V(12, -0.2f, -3), V(0.2f, 0.3f, 3));
    auto farBeam = makeObject<Member>(RebarConflictProcessor::kBeamFlag);
    farBeam->linkReference(farGroup);
    // Starts at x = 54, far from the first beam's end at 12. It is linked to the same column, so
    // only its box can keep it out.
    box(*farBeam, V(60, -0.2f, 0), V(6, 0.3f, 0.2f));
    auto column = makeObject<Member>(RebarConflictProcessor::kColumnFlag);
    column->linkReference(columnGroup);
    // At x = 40 its box meets neither near beam, yet the pair with the first beam is expected
    // below: a linked column is taken without a box test.
    box(*column, V(40, -1.5f, 0), V(0.3f, 1.5f, 0.3f));  // touches the beams by construction only

    // Sets of sets, so neither the order of the pairs nor the order within one matters. The queue
    // is emptied, and the next call is judged by its own pairs alone.
    auto pairsOf = [&] {
        std::set<std::set<BaseObject*>> out;
        for (const auto& [a, b] : p.objectPairs)
            out.insert({a.get(), b.get()});
        p.objectPairs.clear();
        return out;
    };
    using S = std::set<std::set<BaseObject*>>;
    p.addNeighbourPairs(region, true);
    // The region is replaced by its panels, which pair with each other and with the beam. The
    // second panel's box also touches the second beam, but that beam's group is not linked to the
    // slab directly, so no pair comes of it.
    EXPECT_EQ(pairsOf(), (S{{p2.get(), p1.get()}, {p1.get(), beam1.get()}, {p2.get(), beam1.get()}}));
    p.addNeighbourPairs(beam1, true);
    // The first beam finds the second one through the column, two links away. The far beam is
    // reached along the same path and dropped because its box lies apart.
    EXPECT_EQ(pairsOf(), (S{{beam1.get(), p1.get()}, {beam1.get(), p2.get()}, {beam1.get(), column.get()},
                            {beam1.get(), beam2.get()}}));
    p.addSelfCheckObject(region, true);
    // A region is not queued itself; its two panels are.
    EXPECT_EQ(p.selfObjects.size(), 2u);  // the region's panels
    p.selfObjects.clear();
}

}  // namespace
}  // namespace zel
