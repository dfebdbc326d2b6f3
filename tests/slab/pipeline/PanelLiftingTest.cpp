// Hand rings, lifting points on truss nodes, extra rings on a four-truss panel and the ring
// summary.
#include <gtest/gtest.h>

#include <cmath>

#include "PipelineFixtures.h"
#include "catalogue/RingRebarProperty.h"
#include "rebar/RebarData_Ring.h"

using namespace zel;
using pipeline::Vector3;

namespace {

// Lays hand rings and lifting points on rectangular panels and compares them with positions worked
// out by hand. Most tests raise liftingBarsDirty and call layoutLiftingBars, which puts hand rings
// into the panel's liftingBars group and links lifting points to the truss bars. Extra rings have
// their own flag, step and group. The helpers read both kinds of result back: rings from a group,
// where a null group counts as empty, and points from the links of a truss.
std::vector<std::shared_ptr<RebarData_Ring>> rings(const RebarBatch* g)
{
    std::vector<std::shared_ptr<RebarData_Ring>> out;
    if (g)
        for (const auto& bar : g->copyRingRebarList())
            out.push_back(std::dynamic_pointer_cast<RebarData_Ring>(bar));
    return out;
}

// Live lifting points linked to the truss bar, by X.
std::vector<float> liftXs(const walkingReinforcement& truss)
{
    std::vector<BaseObject*> linked;
    truss.collectLinkedObjects(linked);
    std::vector<float> xs;
    for (BaseObject* o : linked)
        if (o->getTypeFlag() == 0x80)
            xs.push_back(o->getPosition().x);
    // Sorting makes front() and back() the points nearest the two ends of the truss, whatever
    // order the links are in.
    std::sort(xs.begin(), xs.end());
    return xs;
}

// A panel of that size with `count` trusses along X over its length, spread across.
std::shared_ptr<subPlate> trussPanel(float length, float width, int count, const plateSetting& s = {})
{
    // The trusses sit in the middle of equal strips: on a width of 2.4, four of them lie at 0.3,
    // 0.9, 1.5 and 2.1. Their index therefore rises with Z, which the tests on outer and middle
    // trusses rely on.
    auto panel = pipeline::rectangle(length, width, s);
    auto& g = pipeline::group(*panel, panel->trusses);
    for (int i = 0; i < count; ++i)
        pipeline::trussX(g, 0.0f, width * (float(i) + 0.5f) / float(count), length);
    return panel;
}

plateSetting handRings()
{
    plateSetting s;
    s.createHandRings = true;
    return s;
}

}  // namespace

TEST(PanelLifting, HandRingGridFromThePanelSize)
{
    struct Case {
        float length, width;
        int rows;
    };
    // The third row depends on both sizes: at length 4.6 it appears even at width 1.0, at 4.0 only
    // on the wider panel. The pair 3.8 and 3.9 at width 2.5 encloses the length where it starts.
    for (const Case c : {Case{4.0f, 1.2f, 2}, Case{4.0f, 2.5f, 3}, Case{4.6f, 1.0f, 3}, Case{4.6f, 2.4f, 3},
                         Case{3.0f, 1.2f, 2}, Case{3.8f, 2.5f, 2}, Case{3.9f, 2.5f, 3}}) {
        SCOPED_TRACE(testing::Message() << c.length << " x " << c.width);
        auto panel = pipeline::rectangle(c.length, c.width, handRings());
        panel->steps.liftingBarsDirty = 1;
        panel->layoutLiftingBars();
        EXPECT_EQ(panel->steps.liftingBarsDirty, 0);
        EXPECT_EQ(panel->steps.barHeightsDirty, 1);
        // These panels have two lines of rings, so three rows mean six rings.
        EXPECT_EQ(int(rings(panel->liftingBars).size()), 2 * c.rows);
    }
}

TEST(PanelLifting, HandRingPositionsOfWorkedPanels)
{
    struct Case {
        const char* name;
        float length, width;
        bool automatic;
        int lines, rows;
        float top, bottom;
        int left, right;
        std::vector<float> xs, zs;
    };
    // In the given grid the left margin is 10 % of 6.0 = 0.6 and the right one 30 % = 1.8, so the
    // rings run from 0.6 to 4.2 with the middle one at 2.4. Across, the outer rings lie 0.2 and
    // 0.4 from the edges, twice the 0.1 and 0.2 given, and the middle one at 0.9.
    const Case cases[] = {
        // Margins 0.3 across (0.25 x 1.2 rounded up to 5 mm) and 0.6 along (20 %).
        {"automatic 3.0 x 1.2", 3.0f, 1.2f, true, 0, 0, 0, 0, 20, 20, {0.6f, 2.4f}, {0.3f, 0.9f}},
        // 0.25 x 1.01 = 0.2525 rounds up to 0.255; 20 % of 3.333 = 0.6666 rounds down to 0.665.
        {"automatic 3.333 x 1.01", 3.333f, 1.01f, true, 0, 0, 0, 0, 20, 20, {0.665f, 2.668f}, {0.255f, 0.755f}},
        {"given 3 x 3 grid", 6.0f, 2.0f, false, 3, 3, 0.1f, 0.2f, 10, 30, {0.6f, 2.4f, 4.2f}, {0.2f, 0.9f, 1.6f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plateSetting s = handRings();
        s.autoHandRings = c.automatic;
        // In the automatic cases the zeros for lines, rows, top and bottom are placeholders and
        // never reach the settings. The percentages apply to both kinds.
        if (!c.automatic) {
            s.handRingLineCount = c.lines, s.handRingRowCount = c.rows;
            s.handRingTopMargin = c.top, s.handRingBottomMargin = c.bottom;
        }
        s.handRingLeftMarginPercent = c.left, s.handRingRightMarginPercent = c.right;
        auto panel = pipeline::rectangle(c.length, c.width, s);
        panel->steps.liftingBarsDirty = 1;
        panel->layoutLiftingBars();
        const auto got = rings(panel->liftingBars);
        ASSERT_EQ(got.size(), c.xs.size() * c.zs.size());
        size_t k = 0;
        // The rings are expected line by line: all Z values for the first X, then the next X. A
        // different creation order would fail here even with correct positions.
        for (const float x : c.xs)
            for (const float z : c.zs) {
                EXPECT_NEAR(got[k]->offset.x, x, 1e-4f);
                EXPECT_NEAR(got[k]->offset.z, z, 1e-4f);
                EXPECT_EQ(got[k]->ringName, s.findHandRingProperty()->name);
                ++k;
            }
    }
}

TEST(PanelLifting, HandRingCountsBelowTwoLayNoRings)
{
    // Each pair has at least one count below two, where there is no interval to spread rings over.
    // A step found by dividing by the count minus one would be infinite for a count of one.
    for (const auto& [lines, rows] : std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {0, 3}, {2, 0}}) {
        SCOPED_TRACE(testing::Message() << lines << " lines, " << rows << " rows");
        plateSetting s = handRings();
        s.autoHandRings = false;
        s.handRingLineCount = lines, s.handRingRowCount = rows;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->steps.liftingBarsDirty = 1;
        panel->layoutLiftingBars();
        EXPECT_TRUE(rings(panel->liftingBars).empty());
        // Goes through the whole group rather than the ring list, so that any bar left there is
        // also checked for a position that is not a number.
        for (const auto& bar : panel->liftingBars->rebars)
            EXPECT_TRUE(std::isfinite(bar->offset.x));
    }
}

TEST(PanelLifting, HandRingOrientation)
{
    for (const bool along : {true, false}) {
        plateSetting s = handRings();
        s.handRingsAlongLength = along;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->steps.liftingBarsDirty = 1;
        panel->layoutLiftingBars();
        for (const auto& ring : rings(panel->liftingBars)) {
            // Turning the X axis by the ring's orientation shows the direction it faces: unchanged
            // when the rings run along the length, a quarter turn to negative Z otherwise.
            const Vector3 turned = ring->ringOrientation * Vector3::UNIT_X;
            EXPECT_TRUE(turned.positionEquals(along ? Vector3::UNIT_X : Vector3::NEGATIVE_UNIT_Z, 1e-5f));
        }
    }
}

TEST(PanelLifting, RingsMoveOutOfTrussWindows)
{
    // Truss at z 0.6, ring width 0.05: window (0.46, 0.74) after rounding to 5 mm.
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    pipeline::trussX(pipeline::group(*panel, panel->trusses), 0.1f, 0.6f, 2.8f);
    struct Case {
        float z, expected;
    };
    // Inside the window a ring moves to the nearer edge: 0.61 is 0.13 from 0.74 and 0.15 from
    // 0.46, so it goes up. The edges themselves count as outside and stay. 0.3023 is clear of the
    // window and is only rounded to the 5 mm grid.
    for (const Case c : {Case{0.5f, 0.46f}, Case{0.7f, 0.74f}, Case{0.46f, 0.46f}, Case{0.74f, 0.74f},
                         Case{0.3f, 0.3f}, Case{0.9f, 0.9f}, Case{0.3023f, 0.3f}, Case{0.61f, 0.74f}}) {
        SCOPED_TRACE(c.z);
        const Vector3 got = panel->snapRingPosition(0.05f, Vector3(1.5f, 0.2f, c.z));
        EXPECT_NEAR(got.z, c.expected, 1e-5f);
        // Only Z may change; the position along the truss and the height pass through.
        EXPECT_FLOAT_EQ(got.x, 1.5f);
        EXPECT_FLOAT_EQ(got.y, 0.2f);
    }
}

TEST(PanelLifting, LiftingPointsOnTheOuterTrusses)
{
    struct Case {
        const char* name;
        int trusses;
        int liftOnSecond, midTrussLift;
        std::vector<int> lifted;
    };
    // liftOnSecond moves the pair one truss inwards from both sides, and midTrussLift 3 adds the
    // middle truss. The middle needs an odd count of at least five: three trusses leave it out,
    // and six have none. With seven trusses and both settings, the pair 1 and 5 is joined by 3.
    const Case cases[] = {
        {"one truss", 1, 0, 2, {0}},
        {"two trusses", 2, 0, 2, {0, 1}},
        {"three trusses: the middle never", 3, 0, 3, {0, 2}},
        {"four trusses", 4, 0, 2, {0, 3}},
        {"four trusses, on the second", 4, 1, 2, {1, 2}},
        {"five trusses with the middle", 5, 0, 3, {0, 2, 4}},
        {"five trusses without the middle", 5, 0, 2, {0, 4}},
        {"six trusses: outer pair only", 6, 0, 3, {0, 5}},
        {"seven trusses on the second with the middle", 7, 1, 3, {1, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plateSetting s;
        s.liftOnSecond = c.liftOnSecond;
        s.midTrussLift = c.midTrussLift;
        auto panel = trussPanel(3.0f, 2.4f, c.trusses, s);
        panel->steps.liftingBarsDirty = 1;
        panel->layoutLiftingBars();
        std::vector<int> lifted;
        const auto list = panel->trusses->copyWalkingList();
        for (size_t i = 0; i < list.size(); ++i) {
            const auto xs = liftXs(*list[i]);
            if (!xs.empty()) {
                lifted.push_back(int(i));
                // Holds for the single truss too: being the outer truss on both sides must not
                // give it two sets of points.
                EXPECT_EQ(xs.size(), 2u);
            }
        }
        EXPECT_EQ(lifted, c.lifted);
    }
}

TEST(PanelLifting, TwoOrThreePointsByLengthWithinTheirWindows)
{
    // 4.19 and 4.2 lie on either side of the length from which a truss gets a third point.
    for (const float L : {3.0f, 4.19f, 4.2f, 6.0f}) {
        SCOPED_TRACE(L);
        auto panel = trussPanel(L, 1.2f, 2);
        panel->steps.liftingBarsDirty = 1;
        panel->layoutLiftingBars();
        const bool three = L + 0.0005f >= 4.2f;
        for (const auto& truss : panel->trusses->copyWalkingList()) {
            const auto xs = liftXs(*truss);
            ASSERT_EQ(xs.size(), three ? 3u : 2u);
            // With three points the end windows move outwards by 5 % of the length. At 6.0 the
            // window is 0.9 to 1.4 from each end; at 3.0, with two points and no shift, it is 0.6
            // to 0.95.
            const float shift = three ? 0.05f * L : 0.0f;
            // Each end point in its window, measured from its own end.
            EXPECT_GE(xs.front(), 0.2f * L - shift - 1e-5f);
            EXPECT_LT(xs.front(), 0.25f * L + 0.2f - shift);
            EXPECT_GE(L - xs.back(), 0.2f * L - shift - 1e-5f);
            EXPECT_LT(L - xs.back(), 0.25f * L + 0.2f - shift);
            if (three) {
                // The middle point sits on a node, not exactly at the centre, so it may be off by
                // half of 0.2 plus a tolerance of 0.0005.
                EXPECT_NEAR(xs[1], L / 2, 0.1005f);
            }
            // The first point is the first node from the window start.
            float firstNode = 1e9f;
            // Finds the smallest X at or past the window start without relying on the order of the
            // nodes. If no node qualifies, the start value of 1e9 remains and the comparison below
            // fails.
            for (const Vector3& n : truss->topContactPoints)
                if (n.x >= 0.2f * L - shift && n.x < firstNode)
                    firstNode = n.x;
            EXPECT_FLOAT_EQ(xs.front(), firstNode);
        }
    }
}

TEST(PanelLifting, NewLayoutRemovesTheOldPointsAndNoLiftPointsDropsThem)
{
    auto panel = trussPanel(3.0f, 1.2f, 2);
    panel->steps.liftingBarsDirty = 1;
    panel->layoutLiftingBars();
    const auto truss = panel->trusses->copyWalkingList().front();
    // These plain pointers are read again after the second layout. A replaced point must therefore
    // be marked as removed and still exist; destroying it at once would leave them dangling.
    std::vector<BaseObject*> first;
    truss->collectLinkedObjects(first);
    ASSERT_EQ(first.size(), 2u);
    panel->steps.liftingBarsDirty = 1;
    panel->layoutLiftingBars();
    for (BaseObject* o : first)
        EXPECT_TRUE(o->isRemoved());
    // Still two, not four: the new points replace the old ones on the same truss.
    EXPECT_EQ(liftXs(*truss).size(), 2u);

    // The setting is changed on a panel that already has points, so the next layout has to clear
    // them and not merely skip making new ones. The links must go as well, or the truss would keep
    // references to removed points.
    panel->ownSetting->noLiftPoints = true;
    panel->steps.liftingBarsDirty = 1;
    panel->layoutLiftingBars();
    EXPECT_TRUE(liftXs(*truss).empty());
    EXPECT_TRUE(truss->links.empty());
}

TEST(PanelLifting, SlabTypesTwoAndOne)
{
    plateSetting tc;
    // With this slab type the layout gives the trusses no lifting points, although the same panel
    // with default settings gets two on each.
    tc.slabType = 2;
    auto none = trussPanel(3.0f, 1.2f, 2, tc);
    none->steps.liftingBarsDirty = 1;
    none->layoutLiftingBars();
    for (const auto& truss : none->trusses->copyWalkingList())
        EXPECT_TRUE(liftXs(*truss).empty());

    // PK3: end points from 0.6 inside each end, searched within the wave length.
    struct Case {
        float length;
        size_t count;
    };
    // The number of points grows with the length, but not at every step: 5.2 and 6.0 both give
    // four.
    for (const Case c : {Case{3.8f, 2}, Case{4.5f, 3}, Case{5.2f, 4}, Case{6.0f, 4}, Case{7.6f, 5}}) {
        SCOPED_TRACE(c.length);
        plateSetting s;
        s.slabType = 1;
        auto panel = trussPanel(c.length, 1.2f, 1, s);
        panel->steps.liftingBarsDirty = 1;
        panel->layoutLiftingBars();
        const auto xs = liftXs(*panel->trusses->copyWalkingList().front());
        EXPECT_EQ(xs.size(), c.count);
        // Of the lengths above only 6.0 falls in the range with the larger end distance. Its first
        // point must lie from 0.8 to just under 1.0005, and its last one the same distance from
        // the far end.
        const float end = c.length > 5.4f && c.length <= 7.2f ? 0.8f : 0.6f;
        // Stops the case when there are no points, since front() and back() on an empty vector are
        // undefined.
        ASSERT_FALSE(xs.empty());
        EXPECT_GE(xs.front(), end);
        EXPECT_LT(xs.front(), end + 0.2f + 0.0005f);
        EXPECT_LE(xs.back(), c.length - end);
        EXPECT_GT(xs.back(), c.length - end - 0.2f - 0.0005f);
    }
}

TEST(PanelLifting, ExtraRingsOnlyOnFourTrusses)
{
    for (const int count : {3, 4, 5}) {
        SCOPED_TRACE(count);
        plateSetting s;
        s.extraRing = true;
        auto panel = trussPanel(3.0f, 2.4f, count, s);
        // This flag and its step are separate from the ones for hand rings and lifting points; the
        // rings land in liftPointBars.
        panel->steps.liftPointBarsDirty = 1;
        panel->layoutLiftPointBars();
        EXPECT_EQ(panel->steps.liftPointBarsDirty, 0);
        const auto got = rings(panel->liftPointBars);
        if (count != 4) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 2u);
        const auto list = panel->trusses->copyWalkingList();
        // Both rings lie midway between the two inner trusses: at 0.9 and 1.5 on this panel, hence
        // at 1.2.
        const float z = (list[1]->getPosition().z + list[2]->getPosition().z) / 2;
        for (const auto& ring : got) {
            EXPECT_FLOAT_EQ(ring->offset.z, z);
            EXPECT_EQ(ring->ringName, s.findHandRingProperty()->name);
        }
        // New rings call for later steps: bar heights have to be set and dimensions redone.
        EXPECT_EQ(panel->steps.barHeightsDirty, 1);
        EXPECT_EQ(panel->steps.dimensionsDirty, 1);
    }
    // Without the setting nothing is made.
    auto plain = trussPanel(3.0f, 2.4f, 4);
    plain->steps.liftPointBarsDirty = 1;
    plain->layoutLiftPointBars();
    EXPECT_TRUE(rings(plain->liftPointBars).empty());
}

TEST(PanelLifting, RingSummary)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f, handRings());
    // Before the layout has run there are no rings, and the summary must report zero even though
    // the setting is on.
    EXPECT_EQ(panel->liftingRingSummary().count, 0);
    panel->steps.liftingBarsDirty = 1;
    panel->layoutLiftingBars();
    // The expected diameter and length come from the catalogue record of the ring the settings
    // choose, so the test follows the catalogue instead of repeating its numbers.
    const auto record = getRingRebarProperty(panel->ownSetting->findHandRingProperty()->name);
    ASSERT_TRUE(record);
    const auto summary = panel->liftingRingSummary();
    // A 3.0 x 1.2 panel gets two lines of two rings, and the summary counts each ring twice.
    EXPECT_EQ(summary.count, 8);  // twice the four rings
    EXPECT_FLOAT_EQ(summary.diameter, 2 * record->rebarRadius);
    EXPECT_FLOAT_EQ(summary.length, record->lengthL2);
    // The bar schedule's hand-ring row reads the same summary.
    EXPECT_EQ(panel->handRingBarSummary().count, 8);
    // A hidden group does not count.
    panel->liftingBars->displayFlags &= ~0x100u;
    // The rings are still in the group; clearing the display bit alone takes them out of the
    // count.
    EXPECT_EQ(panel->liftingRingSummary().count, 0);
}
