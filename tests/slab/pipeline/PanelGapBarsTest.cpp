// X bottom bars beside and under truss bars: the gap positions, the insertion step and the
// removal of the bars a truss's bottom chord replaces.
#include <gtest/gtest.h>

#include <algorithm>

#include "PipelineFixtures.h"

using namespace zel;
using pipeline::Vector3;

namespace {

// Lays X bars and truss bars on a small panel, then runs the gap search, the filling step and the
// removal step one at a time. The steps talk through the flags in panel->steps: a test raises a
// step's flag, calls the step, then checks the flags and the bar group it leaves behind. Filling
// takes its positions from the gap search, clears its own flag and raises the one the removal
// waits for. Results are compared as Z offsets or as indexes into the group, so the order of the
// bars matters throughout.
struct GapCase {
    const char* name;
    std::vector<float> bars;    // Z offsets of the X bars
    std::vector<float> trusses; // truss positions across
    std::vector<float> expected;
};

// The bars run the full 3.0 of the panel, while the trusses start at 0.1 and are 2.8 long.
// LengthTestOfTheReduceSetting depends on that difference of 0.2, so changing either length
// changes its result.
std::shared_ptr<subPlate> panelWith(const std::vector<float>& bars, const std::vector<float>& trusses,
                                    const plateSetting& s = {})
{
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    auto& x = pipeline::group(*panel, panel->rxBars);
    for (const float z : bars)
        pipeline::xBar(x, z, 0.0f, 3.0f);
    auto& t = pipeline::group(*panel, panel->trusses);
    for (const float z : trusses)
        pipeline::trussX(t, 0.1f, z, 2.8f);
    return panel;
}

// The indexes count removed bars too, since these stay in the group. They therefore refer to the
// order the group has at the time of the call, which after the removal step is by rising Z.
std::vector<int> removedIndexes(const RebarBatch& g)
{
    std::vector<int> out;
    for (size_t i = 0; i < g.rebars.size(); ++i)
        if (g.rebars[i]->removed)
            out.push_back(int(i));
    return out;
}

}  // namespace

TEST(PanelGapBars, PositionsOfWorkedGaps)
{
    // The literals in the table rest on this value as well: 0.205 is just over 0.2 + 0.001, and
    // 0.5 is 0.7 - 0.2. Another default spacing needs new numbers there.
    const float s = 0.2f;  // X spacing of the default settings
    // A row yields a bar only if the truss lies in a gap wider than the spacing plus 0.001 and the
    // candidate is close enough to the truss. For bars at 0.4 and 0.7 with a truss at 0.52 the
    // candidate is 0.7 - 0.2 = 0.5, only 0.02 away, so it counts. For bars at 0.0 and 0.4 with a
    // truss at 0.1 the candidate 0.2 is 0.1 away and is dropped.
    const GapCase cases[] = {
        {"truss below the lowest bar", {0.1f, 0.5f}, {0.05f}, {}},
        {"truss at the highest bar", {0.1f, 0.5f}, {0.5f}, {}},
        {"truss above the highest bar", {0.1f, 0.5f}, {0.7f}, {}},
        {"gap of exactly spacing + 0.001", {0.0f, s + 0.001f}, {0.1f}, {}},
        {"gap just over: its middle", {0.0f, 0.205f}, {0.1f}, {0.1025f}},
        {"wide gap in the lower half: one spacing below the upper bar",
         {0.0f, 0.2f, 0.4f, 0.7f, 0.9f, 1.1f}, {0.52f}, {0.5f}},
        {"wide gap at the start: one spacing below its upper bar", {0.0f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f}, {0.1f}, {0.1f}},
        {"wide gap in the upper half: one spacing above the lower bar",
         {0.0f, 0.2f, 0.4f, 0.6f, 0.9f, 1.1f}, {0.78f}, {0.8f}},
        {"candidate farther than the search distance", {0.0f, 0.4f}, {0.1f}, {}},
        {"two trusses, two gaps", {0.0f, 0.205f, 0.405f, 0.61f}, {0.1f, 0.5f}, {0.1025f, 0.5075f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = panelWith(c.bars, c.trusses);
        const auto got = panel->trussGapBarPositions();
        // Stops the case on a size mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-5f);
    }
}

TEST(PanelGapBars, SearchDistanceFollowsTheSettings)
{
    // Gap 0.4 between 0.0 and 0.4: the candidate is 0.2; a truss at 0.12 lies 0.08 from it.
    plateSetting s;
    auto near = panelWith({0.0f, 0.4f}, {0.12f}, s);
    // The distance of 0.08 is over 0.0401, so the candidate is refused; with half the spacing the
    // limit becomes 0.1001 and the same candidate passes.
    EXPECT_TRUE(near->trussGapBarPositions().empty());  // 0.04 + 0.0001
    s.removeDistanceIsHalfSpacing = true;                // 0.1 + 0.0001
    auto half = panelWith({0.0f, 0.4f}, {0.12f}, s);
    ASSERT_EQ(half->trussGapBarPositions().size(), 1u);
    EXPECT_NEAR(half->trussGapBarPositions()[0], 0.2f, 1e-6f);
    // A panel that was given no outline, bars or trusses must give an empty list as well.
    EXPECT_TRUE(makeObject<subPlate>()->trussGapBarPositions().empty());
}

TEST(PanelGapBars, FillingInsertsSortedBarsAndHandsOverToTheRemoval)
{
    plateSetting s;
    s.bendRadiusFactor = 7.0f;
    // Only the first gap holds the truss. The gap from 0.205 to 0.5 is wide too, but no truss lies
    // in it, so exactly one bar is added and the count goes from 3 to 4.
    auto panel = panelWith({0.0f, 0.205f, 0.5f}, {0.1f}, s);
    panel->steps.trussGapBarsDirty = 1;
    panel->fillTrussGapBars();
    EXPECT_EQ(panel->steps.trussGapBarsDirty, 0);
    // Filling raises this flag because a new bar changes which bars lie under a truss; the removal
    // step does nothing until it is set.
    EXPECT_EQ(panel->steps.barsUnderTrussDirty, 1);
    EXPECT_EQ(panel->steps.diametersDirty, 1);
    const auto bars = pipeline::live(panel->rxBars);
    ASSERT_EQ(bars.size(), 4u);
    // Index 1 shows that the new bar was sorted in between 0.0 and 0.205; a bar merely appended
    // would be last.
    EXPECT_NEAR(bars[1]->offset.z, 0.1025f, 1e-5f);
    EXPECT_FLOAT_EQ(bars[1]->bendFactor, 7.0f);
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end(),
                               [](const auto& a, const auto& b) { return a->offset.z < b->offset.z; }));
}

TEST(PanelGapBars, FillingWaitsWhileTheXBarsAreLaidAfresh)
{
    auto panel = panelWith({0.0f, 0.205f}, {0.1f});
    panel->steps.trussGapBarsDirty = 1;
    panel->steps.xBarsDirty = 1;
    panel->fillTrussGapBars();
    // The request is dropped here, not postponed: the flag is cleared, no bar is inserted and the
    // removal is not asked for. The removal step behaves differently and keeps its flag while it
    // waits.
    EXPECT_EQ(panel->steps.trussGapBarsDirty, 0);
    EXPECT_EQ(panel->steps.barsUnderTrussDirty, 0);
    EXPECT_EQ(pipeline::live(panel->rxBars).size(), 2u);
    // A clear flag does nothing at all.
    panel->steps.xBarsDirty = 0;
    panel->fillTrussGapBars();
    EXPECT_EQ(pipeline::live(panel->rxBars).size(), 2u);
}

TEST(PanelGapBars, RemovalUnderTrusses)
{
    // Bar i lies at 0.2 * i, so index 3 in the table is the bar at 0.6.
    const std::vector<float> evenBars = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f};
    struct Case {
        const char* name;
        std::vector<float> bars, trusses;
        std::vector<int> removed;
    };
    // A bar goes when a truss is close to it, it is neither first nor last, and the bars on its
    // two sides are close enough together. With trusses at 0.4 and 0.6, bars 2 and 3 both qualify,
    // but only the one nearer the panel edge goes, so no two adjacent bars are lost. In the last
    // row the neighbours 0.2 and 0.85 are 0.65 apart, against 0.4 in the even layout, and the bar
    // stays.
    const Case cases[] = {
        {"a truss over the middle bar", evenBars, {0.6f}, {3}},
        {"a truss a little beside a bar", evenBars, {0.63f}, {3}},
        {"a truss between bars, beyond the search distance", evenBars, {0.5f}, {}},
        {"the first bar stays", evenBars, {0.0f}, {}},
        {"the last bar stays", evenBars, {1.2f}, {}},
        {"neighbouring bars in the lower half: the outer goes", evenBars, {0.4f, 0.6f}, {2}},
        {"neighbouring bars in the upper half: the outer goes", evenBars, {0.8f, 1.0f}, {5}},
        {"two trusses apart", evenBars, {0.2f, 0.8f}, {1, 4}},
        {"neighbours too far apart keep the bar", {0.0f, 0.2f, 0.4f, 0.85f, 1.0f, 1.2f}, {0.4f}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = panelWith(c.bars, c.trusses);
        panel->steps.barsUnderTrussDirty = 1;
        panel->removeBarsUnderTrusses();
        EXPECT_EQ(panel->steps.barsUnderTrussDirty, 0);
        EXPECT_EQ(removedIndexes(*panel->rxBars), c.removed);
        // Removed bars stay in their group.
        EXPECT_EQ(panel->rxBars->rebars.size(), c.bars.size());
    }
}

TEST(PanelGapBars, RemovalSortsTheGroupAndTakesCompanionsOfEqualCount)
{
    for (const bool sameCount : {true, false}) {
        SCOPED_TRACE(sameCount ? "same count" : "other count");
        // The bar at 0.6 is given at index 2 and is expected at index 3, which holds only if the
        // step sorts the group first.
        auto panel = panelWith({1.2f, 0.0f, 0.6f, 0.2f, 0.4f, 0.8f, 1.0f}, {0.6f});
        auto& companions = pipeline::group(*panel, panel->rxcBars);
        // Companions are matched to the X bars by index alone. With seven of them, index 3 is also
        // the companion at 0.6; with six the indexes no longer correspond, and none may be
        // removed.
        const size_t n = sameCount ? 7 : 6;
        for (size_t i = 0; i < n; ++i)
            pipeline::xBar(companions, 0.2f * float(i), 0.0f, 3.0f);
        panel->steps.barsUnderTrussDirty = 1;
        panel->removeBarsUnderTrusses();
        ASSERT_EQ(removedIndexes(*panel->rxBars), std::vector<int>{3});
        EXPECT_FLOAT_EQ(panel->rxBars->rebars[3]->offset.z, 0.6f);
        EXPECT_EQ(removedIndexes(companions), sameCount ? std::vector<int>{3} : std::vector<int>{});
    }
}

TEST(PanelGapBars, RemovalConditions)
{
    const std::vector<float> bars = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
    {
        SCOPED_TRACE("switched off");
        plateSetting s;
        s.removeBottomBarsUnderTruss = false;
        auto panel = panelWith(bars, {0.4f}, s);
        panel->steps.barsUnderTrussDirty = 1;
        panel->removeBarsUnderTrusses();
        // Switched off, the step still uses up its flag, so the request does not linger.
        EXPECT_EQ(panel->steps.barsUnderTrussDirty, 0);
        EXPECT_TRUE(removedIndexes(*panel->rxBars).empty());
    }
    for (const bool xDirty : {true, false}) {
        SCOPED_TRACE("waiting for the bars or the trusses");
        auto panel = panelWith(bars, {0.4f});
        panel->steps.barsUnderTrussDirty = 1;
        (xDirty ? panel->steps.xBarsDirty : panel->steps.trussesDirty) = 1;
        panel->removeBarsUnderTrusses();
        // While the bars or trusses are due to be laid again, the flag must stay set, or the
        // removal would never run on the new layout.
        EXPECT_EQ(panel->steps.barsUnderTrussDirty, 1);
        EXPECT_TRUE(removedIndexes(*panel->rxBars).empty());
    }
    {
        SCOPED_TRACE("a broken truss keeps the bars when asked");
        plateSetting s;
        s.keepBarsWhenTrussBroken = true;
        auto panel = panelWith(bars, {}, s);
        auto truss = panel->trusses->addWalkingReinforcement();
        // The truss is built by hand and its path covers only x 0.1 to 1.5 of the 3.0 long panel,
        // at the Z of bar 2.
        truss->setPathPoints({{Vector3(0.1f, 0, 0.4f), 1.0f}, {Vector3(1.5f, 0, 0.4f), 1.0f}});
        panel->steps.barsUnderTrussDirty = 1;
        panel->removeBarsUnderTrusses();
        EXPECT_TRUE(removedIndexes(*panel->rxBars).empty());
        s.keepBarsWhenTrussBroken = false;
        *panel->ownSetting = s;
        // The flag is raised again so that the second call does run; only the setting differs
        // between the two calls on this panel.
        panel->steps.barsUnderTrussDirty = 1;
        panel->removeBarsUnderTrusses();
        EXPECT_EQ(removedIndexes(*panel->rxBars), std::vector<int>{2});
    }
}

TEST(PanelGapBars, LengthTestOfTheReduceSetting)
{
    // Bars 3.0 long, truss 2.8 long: 3.0 - 2.8 + 0.0005 against the threshold.
    for (const auto& [threshold, removes] : std::vector<std::pair<float, bool>>{{0.3f, true}, {0.2f, false}}) {
        SCOPED_TRACE(threshold);
        plateSetting s;
        s.trussBottomReduce = true;
        // The left side comes to 0.2005. It is below 0.3, so the bar goes, and above 0.2, so the
        // bar stays; the added 0.0005 makes a difference equal to the threshold count as exceeding
        // it.
        s.trussBottomReduceThreshold = threshold;
        auto panel = panelWith({0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, {0.4f}, s);
        panel->steps.barsUnderTrussDirty = 1;
        panel->removeBarsUnderTrusses();
        EXPECT_EQ(removedIndexes(*panel->rxBars), removes ? std::vector<int>{2} : std::vector<int>{});
    }
}
