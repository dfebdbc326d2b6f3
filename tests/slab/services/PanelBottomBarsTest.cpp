// Bottom bars of slab panels: the region-wide bar grid, the edge-zone shift, the nudges of the
// bar shift side, the alignment of extended tips, and the X, Z and TC bottom-bar steps with the
// TC heights, for slab types 0, 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "PanelFixtures.h"
#include "floor/FloorLayer.h"
#include "geometry/IntervalLists.h"
#include "model/ConsolidatePlateBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/BarPositions.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A region on a floor holding the given rectangular panels, the n-th placed at x = n * step.
struct BottomBarsRegion {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    std::vector<std::shared_ptr<subPlate>> panels;
    BottomBarsRegion(const plateSetting& s, int count, float length, float width, float step)
    {
        floor->addChild(plate);
        plate->setOwnSetting(s);
        for (int i = 0; i < count; ++i) {
            auto p = testpanel::rectangle(length, width, s);
            p->ownSetting.reset();  // the region's settings are in force
            p->setPosition(Vector3(step * static_cast<float>(i), 0, 0), false, false);
            plate->addChild(p);
            panels.push_back(p);
        }
    }
};

std::vector<float> offsets(const RebarBatch* group, int component)
{
    std::vector<float> out;
    if (group)
        for (const auto& bar : group->copyRebarList(true))
            out.push_back(bar->offset[component]);
    return out;
}

void expectNamedList(const std::vector<float>& got, const std::vector<float>& want, const char* what, float tol = 1e-5f)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << what << " at " << i;
}

}  // namespace

TEST(PanelBottomBars, GridOverOnePanelWorkedCase)
{
    plateSetting s;
    BottomBarsRegion r(s, 1, 2.0f, 1.0f, 0);
    // Bars along the panel's Z axis lie across X: the panel case, laid out over the panel alone.
    const BarPositions grid = r.plate->layoutBarPositions(true, *r.panels[0], 0.2f, 0.025f, 0.015f, 0.004f);
    EXPECT_FALSE(grid.acrossJoints);
    std::vector<float> xs;
    for (const Vector3& p : grid.points)
        xs.push_back(p.x);
    expectNamedList(xs, {0.025f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 1.975f}, "worked case");

    // Unusable spacings lay nothing; a region without panels reports joints.
    for (float bad : {0.0f, -0.2f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(r.plate->layoutBarPositions(true, *r.panels[0], bad, 0.025f, 0.015f, 0.004f).points.empty());
    auto empty = makeObject<Plate>();
    EXPECT_TRUE(empty->layoutBarPositions(false, *r.panels[0], 0.2f, 0.025f, 0.015f, 0.004f).acrossJoints);
}

TEST(PanelBottomBars, GridLinesUpAcrossLaterPourJoints)
{
    plateSetting s;  // later-pour joints (joint mode 1)
    BottomBarsRegion r(s, 3, 2.4f, 2.0f, 2.42f);
    std::vector<std::vector<float>> rows;
    for (const auto& panel : r.panels) {
        const BarPositions grid = r.plate->layoutBarPositions(false, *panel, 0.2f, 0.025f, 0.015f, 0.004f);
        EXPECT_TRUE(grid.acrossJoints);
        std::vector<float> zs;
        for (const Vector3& p : grid.points)  // into the region frame
            zs.push_back((panel->getOrientation() * p + panel->getPosition()).z);
        ASSERT_GE(zs.size(), 3u);
        rows.push_back(zs);
    }
    for (size_t i = 1; i < rows.size(); ++i)
        expectNamedList(rows[i], rows[0], "the same positions in every panel");

    // The row is laid out again when the panels change: all three narrowed to 1.6.
    for (const auto& panel : r.panels) {
        for (auto& v : panel->baseOutline.lines[0].vertices)
            if (v.z > 1.9f)
                v.z = 1.6f;
    }
    const BarPositions narrow = r.plate->layoutBarPositions(false, *r.panels[1], 0.2f, 0.025f, 0.015f, 0.004f);
    ASSERT_FALSE(narrow.points.empty());
    EXPECT_NEAR(narrow.points.back().z, 1.6f - 0.025f, 1e-5f);
    EXPECT_NEAR(rows[1].back(), 2.0f - 0.025f, 1e-5f);

    // One panel, or panels without later-pour joints: no joints reported.
    plateSetting close;
    close.jointMode = 0;
    BottomBarsRegion c(close, 2, 2.4f, 2.0f, 2.42f);
    EXPECT_FALSE(c.plate->layoutBarPositions(false, *c.panels[0], 0.2f, 0.025f, 0.015f, 0.004f).acrossJoints);
    BottomBarsRegion one(s, 1, 2.4f, 2.0f, 0);
    EXPECT_FALSE(one.plate->layoutBarPositions(false, *one.panels[0], 0.2f, 0.025f, 0.015f, 0.004f).acrossJoints);
}

TEST(PanelBottomBars, ShiftIntervalsOffBlockedZones)
{
    struct Case {
        const char* what;
        IntervalList blocked, bars;
        IntervalShift left, right;
    };
    const Case cases[] = {
        {"free", {{0.0f, 0.1f}}, {{0.2f, 0.3f}}, {false, 0}, {false, 0}},
        {"overlap moves 5 mm steps", {{0.0f, 0.1f}}, {{0.09f, 0.11f}}, {false, -0.11f}, {false, 0.01f}},
        {"both ways blocked", {{0.0f, 0.1f}, {0.12f, 0.2f}}, {{0.09f, 0.11f}, {0.15f, 0.17f}}, {true, -0.11f},
         {true, 0.05f}},
    };
    for (const Case& k : cases) {
        const auto [l, r] = shiftIntervalsTest(k.blocked, k.bars);
        EXPECT_EQ(l.collides, k.left.collides) << k.what;
        EXPECT_NEAR(l.shift, k.left.shift, 1e-6f) << k.what;
        EXPECT_EQ(r.collides, k.right.collides) << k.what;
        EXPECT_NEAR(r.shift, k.right.shift, 1e-6f) << k.what;
    }
}

TEST(PanelBottomBars, NudgesOfTheShiftSide)
{
    struct Case {
        const char* what;
        int32_t extendType;
        bool startType, direction, acrossJoints;
        std::vector<float> want;
    };
    const std::vector<float> base = {0.0f, 0.2f, 0.4f, 0.6f};
    const Case cases[] = {
        {"no shift flag, nothing moves", 3, true, true, false, base},
        {"inner bars towards the side", 0, true, true, true, {0.0f, 0.21f, 0.41f, 0.6f}},
        {"away from the side", 0, true, false, true, {0.0f, 0.19f, 0.39f, 0.6f}},
        {"type 2 moves the ends", 2, true, false, true, {0.02f, 0.19f, 0.39f, 0.58f}},
        {"type 3 towards the side", 3, true, true, true, {0.02f, 0.21f, 0.41f, 0.6f}},
        {"type 3 without start type", 3, false, true, true, {0.02f, 0.23f, 0.43f, 0.6f}},
        {"type 2 without start type", 2, false, false, true, {0.02f, 0.23f, 0.43f, 0.58f}},
    };
    for (const Case& k : cases) {
        plateSetting s;
        s.edgeBarExtendType = k.extendType;
        s.bottomBarStartType = k.startType;
        BarPositions grid;
        grid.acrossJoints = k.acrossJoints;
        for (float x : base)
            grid.points.emplace_back(x, 0, 0);
        nudgeBarPositions(s, grid, k.direction);
        std::vector<float> xs;
        for (const Vector3& p : grid.points)
            xs.push_back(p.x);
        expectNamedList(xs, k.want, k.what);
    }
}

TEST(PanelBottomBars, TypicalValueAndTipAlignment)
{
    EXPECT_FLOAT_EQ(typicalValue({0.3f, 0.1f}), 0.3f);
    EXPECT_NEAR(typicalValue({0.1f, 0.1f, 0.11f, 0.5f}), (0.1f + 0.1f + 0.11f) / 3, 1e-6f);
    EXPECT_NEAR(typicalValue({0.2f, 0.2f, 0.2f}), 0.2f, 1e-6f);

    plateSetting s;
    s.combineOblique = true;
    s.obliqueMode = 1;
    auto panel = testpanel::rectangle(3.0f, 1.2f, s);
    auto& rx = testpanel::group(*panel, panel->rxBars);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (float start : {0.01f, 0.012f, 0.03f}) {
        auto b = testpanel::bar(rx, Vector3(start, 0, 0), Vector3(2.0f, 0, 0), 0.004f);
        b->barExtensionMark = 1;
        bars.push_back(b);
    }
    panel->endExtraLengths[0] = {0.01f};  // e = 0.005
    alignExtendedBarTips(*panel, panel->rxBars, true);
    EXPECT_NEAR(barTipPoint(0, *bars[0]).x, 0.012f, 1e-6f);
    EXPECT_NEAR(barTipPoint(0, *bars[1]).x, 0.012f, 1e-6f);
    EXPECT_NEAR(barTipPoint(0, *bars[2]).x, 0.03f, 1e-6f);
    EXPECT_FLOAT_EQ(bars[0]->bendFactor, s.bendRadiusFactor);
    EXPECT_TRUE(panel->endExtraLengths[0].empty());

    // One marked bar: left alone, the lists kept.
    bars[1]->barExtensionMark = 0;
    bars[2]->barExtensionMark = 0;
    panel->endExtraLengths[0] = {0.01f};
    bars[0]->editShape().lines[0].vertices[0].x = 0.0f;
    alignExtendedBarTips(*panel, panel->rxBars, true);
    EXPECT_NEAR(barTipPoint(0, *bars[0]).x, 0.0f, 1e-6f);
    EXPECT_EQ(panel->endExtraLengths[0].size(), 1u);
}

TEST(PanelBottomBars, EverySlabTypeRegeneratesItsBottomBars)
{
    struct Case {
        const char* what;
        int32_t slabType;
        float width;
    };
    const Case cases[] = {{"composite slab", 0, 1.2f}, {"PK3 slab", 1, 1.2f}, {"TC slab", 2, 1.2f}};
    for (const Case& k : cases) {
        plateSetting s;
        s.slabType = k.slabType;
        BottomBarsRegion r(s, 2, 3.0f, k.width, 3.02f);
        for (const auto& panel : r.panels) {
            panel->regenerateAll();
            ASSERT_TRUE(panel->rxBars) << k.what;
            const auto xBars = panel->rxBars->copyRebarList(true);
            EXPECT_GE(xBars.size(), 4u) << k.what;
            for (const auto& bar : xBars) {
                ASSERT_FALSE(bar->shape.lines.empty()) << k.what;
                EXPECT_GT(bar->radius, 0.0f);
            }
            ASSERT_TRUE(panel->rzBars) << k.what;
            EXPECT_GE(panel->rzBars->copyRebarList(true).size(), 2u) << k.what;
            // Sorted across the panel.
            const auto zs = offsets(panel->rxBars, 2);
            EXPECT_TRUE(std::is_sorted(zs.begin(), zs.end())) << k.what;
        }
    }
}

TEST(PanelBottomBars, CompositeSlabXBarsOnTheGridWithShiftSides)
{
    plateSetting s;
    BottomBarsRegion r(s, 2, 3.0f, 1.2f, 3.02f);
    r.panels[0]->barShiftSide = true;
    r.panels[1]->barShiftSide = false;
    for (const auto& panel : r.panels)
        panel->regenerateAll();
    const auto a = offsets(r.panels[0]->rxBars, 2), b = offsets(r.panels[1]->rxBars, 2);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 4u);
    // Inner bars of the two panels pass each other 20 mm apart in the joint.
    for (size_t i = 1; i + 1 < a.size(); ++i)
        EXPECT_NEAR(a[i] - b[i], 0.02f, 1e-5f) << i;
    EXPECT_EQ(r.panels[0]->xBarsOffset, 1);
    // Each X bar has a companion.
    EXPECT_EQ(r.panels[0]->rxcBars->copyRebarList(true).size(), a.size());
}

TEST(PanelBottomBars, UnusableSpacingAndPrestressByCount)
{
    plateSetting bad;
    bad.bottomBarSpacingX = 0.0f;
    bad.bottomBarSpacingZ = 0.0f;
    BottomBarsRegion r(bad, 1, 3.0f, 1.2f, 0);
    r.panels[0]->regenerateAll();
    EXPECT_TRUE(offsets(r.panels[0]->rxBars, 2).empty());
    EXPECT_TRUE(offsets(r.panels[0]->rzBars, 0).empty());
    EXPECT_TRUE(r.panels[0]->badSpacingNoted.load());
    EXPECT_EQ(r.panels[0]->steps.diametersDirty, 0);  // the diameter step ran after the layouts

    // PK3 by count: 12 bars over 1.2 with 0.05 margins; the spacing stays this panel's own.
    plateSetting pk3;
    pk3.slabType = 1;
    pk3.prestressByCount = true;
    pk3.prestressBarCount = 12;
    pk3.bottomBarMarginX = pk3.bottomBarMarginZ = 0.05f;
    BottomBarsRegion p(pk3, 1, 3.0f, 1.2f, 0);
    const auto shared = p.plate->effectivePlateSetting();
    const float spacingBefore = shared->bottomBarSpacingX;
    const int32_t groupBefore = shared->groupIndex;
    p.panels[0]->regenerateAll();
    const auto zs = offsets(p.panels[0]->rxBars, 2);
    ASSERT_EQ(zs.size(), 12u);
    for (size_t i = 2; i + 1 < zs.size(); ++i)
        EXPECT_NEAR(zs[i] - zs[i - 1], 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(shared->bottomBarSpacingX, spacingBefore);
    EXPECT_EQ(shared->groupIndex, groupBefore);

    pk3.prestressBarCount = 1;
    BottomBarsRegion few(pk3, 1, 3.0f, 1.2f, 0);
    few.panels[0]->regenerateAll();
    EXPECT_TRUE(offsets(few.panels[0]->rxBars, 2).empty());
}

TEST(PanelBottomBars, TcBarsModesAndHeights)
{
    struct Case {
        const char* what;
        float width;
        int mode;
    };
    const Case cases[] = {{"1.2 wide: a bar more in the middle", 1.2f, 3}, {"0.9 wide", 0.9f, 1}, {"0.6 wide", 0.6f, 1}};
    plateSetting s;
    s.slabType = 2;
    // The layout modes are checked on the bars as laid: none taken away under the trusses.
    s.removeBottomBarsUnderTruss = false;
    for (const Case& k : cases) {
        BottomBarsRegion r(s, 1, 3.0f, k.width, 0);
        r.panels[0]->regenerateAll();
        expectNamedList(offsets(r.panels[0]->rxBars, 2),
                   distributeBarPositions(s.tcBarMarginX, k.width - s.tcBarMarginX, s.tcBarSpacingX, k.mode, 0),
                   k.what);
        for (const auto& bar : r.panels[0]->rxBars->copyRebarList(true)) {
            ASSERT_EQ(bar->shape.lines.size(), 1u);
            EXPECT_EQ(bar->shape.lines[0].vertices.size(), 2u);
            EXPECT_NEAR(bar->radius, s.tcBarDiameterX / 2, 1e-7f);
        }
        // TC Z bars stop short of the edges by the TC extension.
        for (const auto& bar : r.panels[0]->rzBars->copyRebarList(true)) {
            EXPECT_NEAR(barTipPoint(0, *bar).z, -s.tcBarExtensionZ, 1e-5f);
            EXPECT_NEAR(barTipPoint(1, *bar).z, k.width + s.tcBarExtensionZ, 1e-5f);
        }
        EXPECT_FALSE(offsets(r.panels[0]->rzBars, 0).empty()) << k.what;
    }
    // With the removal on (the default) the chain takes X bars away under the laid trusses: the
    // rest are bars of the layout, the outermost two among them, and each one gone lies within a
    // spacing of a truss.
    {
        plateSetting on = s;
        on.removeBottomBarsUnderTruss = true;
        BottomBarsRegion r(on, 1, 3.0f, 1.2f, 0);
        r.panels[0]->regenerateAll();
        const auto laid = distributeBarPositions(s.tcBarMarginX, 1.2f - s.tcBarMarginX, s.tcBarSpacingX, 3, 0);
        const auto kept = offsets(r.panels[0]->rxBars, 2);
        ASSERT_TRUE(r.panels[0]->trusses);
        std::vector<float> trussZs;
        for (const auto& truss : r.panels[0]->trusses->copyWalkingList())
            if (!truss->alongZ)
                trussZs.push_back(truss->getPosition().z);
        ASSERT_FALSE(trussZs.empty());
        ASSERT_LT(kept.size(), laid.size());
        ASSERT_GE(kept.size(), 2u);
        EXPECT_NEAR(kept.front(), laid.front(), 1e-5f);
        EXPECT_NEAR(kept.back(), laid.back(), 1e-5f);
        for (float z : laid) {
            const bool stays =
                std::any_of(kept.begin(), kept.end(), [z](float k) { return std::fabs(k - z) < 1e-5f; });
            if (stays)
                continue;
            SCOPED_TRACE(z);
            EXPECT_TRUE(std::any_of(trussZs.begin(), trussZs.end(),
                                    [&](float t) { return std::fabs(t - z) <= s.tcBarSpacingX + 1e-5f; }));
        }
        for (float k : kept)
            EXPECT_TRUE(std::any_of(laid.begin(), laid.end(), [k](float z) { return std::fabs(k - z) < 1e-5f; }));
    }

    // A TC spacing that cannot lay bars: none, and one note.
    plateSetting zero = s;
    zero.tcBarSpacingX = std::numeric_limits<float>::quiet_NaN();
    zero.tcBarSpacingZ = 0.0f;
    BottomBarsRegion z(zero, 1, 3.0f, 1.2f, 0);
    z.panels[0]->regenerateAll();
    EXPECT_TRUE(offsets(z.panels[0]->rxBars, 2).empty());
    EXPECT_TRUE(offsets(z.panels[0]->rzBars, 0).empty());
    EXPECT_TRUE(z.panels[0]->badSpacingNoted.load());

    // A width that is not standard gets no TC bars.
    BottomBarsRegion odd(s, 1, 3.0f, 1.0f, 0);
    odd.panels[0]->regenerateAll();
    EXPECT_TRUE(offsets(odd.panels[0]->rxBars, 2).empty());
    EXPECT_TRUE(offsets(odd.panels[0]->rzBars, 0).empty());

    // Heights: thickness 0.06, heel 0.01, bars of 6 mm.
    plateSetting h = s;
    h.panelThickness = 0.06f;
    h.tcHeelHeight = 0.01f;
    h.tcBarDiameterX = h.tcBarDiameterZ = 0.006f;
    BottomBarsRegion t(h, 1, 3.0f, 1.2f, 0);
    subPlate& panel = *t.panels[0];
    panel.regenerateAll();
    ASSERT_TRUE(panel.rxBars && panel.rzBars);
    EXPECT_NEAR(panel.rxBars->getPosition().y, 0.079f, 1e-6f);
    EXPECT_NEAR(panel.rzBars->getPosition().y, 0.073f, 1e-6f);
}

TEST(PanelBottomBars, PrestressedSlabTransverseBarsAtTheEndsAndInTheTroughs)
{
    plateSetting s;
    s.slabType = 1;
    BottomBarsRegion r(s, 1, 3.0f, 1.2f, 0);
    subPlate& panel = *r.panels[0];
    panel.regenerateAll();
    // The end bars at the cumulative end spacings from both ends, and the troughs of the trusses
    // laid for the panel: beside each lifting point of the truss with the most of them (0.6 and 2.2
    // here, wave 0.2: troughs at +-0.1) and in every other trough from each point towards the
    // other, which with these two points fills every trough from 0.5 to 2.3.
    const float c1 = s.crossBarSpacing1, c2 = s.crossBarSpacing2, c3 = s.crossBarSpacing3, c4 = s.crossBarSpacing4;
    ASSERT_TRUE(panel.trusses);
    const auto laid = panel.trusses->copyWalkingList();
    ASSERT_FALSE(laid.empty());
    std::vector<BaseObject*> liftingPoints;
    laid.front()->collectLinkedObjects(liftingPoints);
    ASSERT_EQ(liftingPoints.size(), 2u);
    std::vector<float> liftingXs{liftingPoints[0]->getPosition().x, liftingPoints[1]->getPosition().x};
    std::sort(liftingXs.begin(), liftingXs.end());
    EXPECT_NEAR(liftingXs[0], 0.6f, 1e-5f);
    EXPECT_NEAR(liftingXs[1], 2.2f, 1e-5f);
    ASSERT_NEAR(s.pipeTrussWaveLength, 0.2f, 1e-7f);
    std::vector<float> want{c1, c1 + c2, c1 + c2 + c3, c1 + c2 + c3 + c4};
    for (int i = 0; i < 10; ++i)
        want.push_back(0.5f + 0.2f * static_cast<float>(i));
    for (float e : {c1 + c2 + c3 + c4, c1 + c2 + c3, c1 + c2, c1})
        want.push_back(3.0f - e);
    expectNamedList(offsets(panel.rzBars, 0), want, "end and trough bars", 1e-4f);

    // With no truss, or a truss carrying no lifting points, only the end bars are laid.
    const std::vector<float> endBars{c1, c1 + c2, c1 + c2 + c3, c1 + c2 + c3 + c4, 3.0f - (c1 + c2 + c3 + c4),
                                     3.0f - (c1 + c2 + c3), 3.0f - (c1 + c2), 3.0f - c1};
    for (const bool withTruss : {false, true}) {
        SCOPED_TRACE(withTruss ? "a truss without lifting points" : "no truss");
        BottomBarsRegion b(s, 1, 3.0f, 1.2f, 0);
        subPlate& bare = *b.panels[0];
        if (withTruss) {
            testpanel::group(bare, bare.trusses);
            auto plain = bare.trusses->addWalkingReinforcement();
            plain->setPathPoints({{Vector3(0.3f, 0, 0.6f), 2.4f}});
            plain->updateGeometry();
        }
        bare.steps.setAll();
        bare.steps.trussesDirty = 0;
        bare.layoutPrestressedZBars();
        expectNamedList(offsets(bare.rzBars, 0), endBars, "end bars", 1e-4f);
    }

    // A truss with web nodes at 0.5, 0.7, ... : with a bar in every trough, one on each side.
    s.barInEveryTrough = true;
    BottomBarsRegion t(s, 1, 3.0f, 1.2f, 0);
    subPlate& p = *t.panels[0];
    testpanel::group(p, p.trusses);
    auto truss = p.trusses->addWalkingReinforcement();
    truss->setPathPoints({{Vector3(0.3f, 0, 0.6f), 2.4f}});
    truss->updateGeometry();
    truss->topContactPoints = {Vector3(0.5f, 0, 0.6f), Vector3(0.7f, 0, 0.6f)};
    p.steps.setAll();
    p.steps.trussesDirty = 0;
    p.layoutPrestressedZBars();
    const auto xs = offsets(p.rzBars, 0);
    const float g = s.pipeTrussWaveLength / 2;
    const float L = truss->computeLength(-1);
    EXPECT_GT(L, 2.0f);
    std::vector<float> troughs;
    if (0.3f < 0.5f - g)
        troughs.push_back(0.5f - g);
    for (float v : {0.5f, 0.7f})
        if (0.3f + L > v + g)
            troughs.push_back(v + g);
    for (float x : troughs)
        EXPECT_NE(std::find_if(xs.begin(), xs.end(), [x](float y) { return std::fabs(x - y) < 1e-5f; }), xs.end())
            << x;
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

TEST(PanelBottomBars, TcSpacerPadsUnderTheTrusses)
{
    plateSetting s;
    s.slabType = 2;
    const auto liveItems = [](const subPlate& p) {
        std::vector<std::shared_ptr<ConsolidateData>> out;
        for (const auto& item : p.spacerPads->records)
            if (item && !item->removed)
                out.push_back(item);
        return out;
    };
    // Standard width: beside every Z bar a pair of pads for each truss, the heel offset either
    // side of it, shifted to one side of the bar for even trusses and to the other for odd ones.
    {
        BottomBarsRegion r(s, 1, 3.0f, 1.2f, 0);
        subPlate& p = *r.panels[0];
        p.regenerateAll();
        ASSERT_TRUE(p.spacerPads);
        // The regeneration lays the trusses of a 1.2 wide TC panel at 0.3 and 0.9.
        ASSERT_TRUE(p.trusses);
        std::vector<float> trussZ;
        for (const auto& truss : p.trusses->copyWalkingList()) {
            ASSERT_FALSE(truss->pathX.empty());
            trussZ.push_back(truss->pathX.front().first.z);
        }
        ASSERT_EQ(trussZ.size(), 2u);
        EXPECT_NEAR(trussZ[0], 0.3f, 1e-5f);
        EXPECT_NEAR(trussZ[1], 0.9f, 1e-5f);
        const auto xs = offsets(p.rzBars, 0);
        ASSERT_FALSE(xs.empty());
        const auto pads = liveItems(p);
        ASSERT_EQ(pads.size(), 2 * trussZ.size() * xs.size());
        size_t k = 0;
        for (size_t i = 0; i < xs.size(); ++i)
            for (size_t t = 0; t < trussZ.size(); ++t, k += 2) {
                const float side = t % 2 == 0 ? 0.01f : -0.01f;
                EXPECT_NEAR(pads[k]->position.x, xs[i] + side, 1e-5f);
                EXPECT_NEAR(pads[k]->position.z, trussZ[t] + s.tcHeelOffset, 1e-5f);
                EXPECT_NEAR(pads[k + 1]->position.x, xs[i] - side, 1e-5f);
                EXPECT_NEAR(pads[k + 1]->position.z, trussZ[t] - s.tcHeelOffset, 1e-5f);
            }
        EXPECT_NEAR(pads[0]->length, 0.04f, 1e-7f);
        EXPECT_NEAR(pads[0]->width, 0.02f, 1e-7f);
        EXPECT_NEAR(pads[0]->height, s.tcBarDiameterZ + s.tcHeelHeight + 0.003f, 1e-6f);
        EXPECT_NEAR(p.spacerPads->getPosition().y, s.panelThickness, 1e-6f);
        // Fewer pads later: the surplus items are hidden.
        p.trusses->clear();
        p.steps.spacerPadsDirty = 1;
        p.layoutSpacerPads();
        EXPECT_TRUE(liveItems(p).empty());
    }
    // A width that is not standard: pads follow the first truss at 0.4 on both chords.
    {
        BottomBarsRegion r(s, 1, 3.0f, 1.0f, 0);
        subPlate& p = *r.panels[0];
        p.regenerateAll();
        const auto pads = liveItems(p);
        // The regeneration lays one truss in the middle of a TC panel of odd width.
        ASSERT_TRUE(p.trusses);
        const auto truss = p.trusses->copyWalkingList().front();
        ASSERT_FALSE(truss->pathX.empty());
        EXPECT_NEAR(truss->pathX.front().first.z, 0.5f, 1e-5f);
        // From the first to the last web node of the truss (its path when it has none yet).
        const auto& nodes = truss->topContactPoints;
        const float pathStart = truss->pathX.front().first.x;
        const float pathEnd = pathStart + truss->pathX.front().second;
        const float x0 = nodes.empty() ? pathStart : nodes.front().x, x1 = nodes.empty() ? pathEnd : nodes.back().x;
        const std::vector<float> xs = distributeBarPositions(x0, x1, 0.4f, 1, 0);
        ASSERT_FALSE(xs.empty());
        ASSERT_EQ(pads.size(), 2 * xs.size());
        const float g = (lookupWalkingWidth(s.trussTypeIndex, nullptr, false) -
                         lookupWalkingChordDiameterB(s.trussTypeIndex, nullptr, false)) /
                        2;
        EXPECT_NEAR(pads[0]->position.z, 0.5f - g, 1e-5f);
        EXPECT_NEAR(pads[1]->position.z, 0.5f + g, 1e-5f);
        // The regeneration builds the truss before it lays the pads: they run over its web nodes.
        ASSERT_FALSE(nodes.empty());
        for (size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR(pads[2 * i]->position.x, xs[i], 1e-5f);
            EXPECT_NEAR(pads[2 * i + 1]->position.x, xs[i], 1e-5f);
        }
        EXPECT_NEAR(pads[0]->length, 0.02f, 1e-7f);
    }
}

TEST(PanelBottomBars, TooCloseEndBarsAndAnEmptyGrid)
{
    // The second panel of a later-pour pair moves its inner bars 10 mm and its last bar 20 mm down:
    // both end gaps become 0.065. Under a smallest gap of 0.07 action 1 drops the bars next to
    // the edge bars, action 3 the edge bars themselves. The bars under the trusses stay, so that
    // only the too-close rule takes bars away.
    plateSetting s;
    s.removeBottomBarsUnderTruss = false;
    BottomBarsRegion base(s, 2, 3.0f, 1.2f, 3.02f);
    base.panels[1]->barShiftSide = false;
    base.panels[1]->regenerateAll();
    const auto all = offsets(base.panels[1]->rxBars, 2);
    ASSERT_GE(all.size(), 5u);
    ASSERT_NEAR(all[1] - all[0], 0.065f, 1e-5f);
    ASSERT_NEAR(all[all.size() - 1] - all[all.size() - 2], 0.065f, 1e-5f);
    struct Case {
        const char* what;
        int32_t action;
        std::vector<float> want;
    };
    std::vector<float> inner = all, edges = all;
    inner.erase(inner.end() - 2);
    inner.erase(inner.begin() + 1);
    edges.pop_back();
    edges.erase(edges.begin());
    const Case cases[] = {{"action 1 keeps the edge bars", 1, inner},
                          {"action 3 drops the edge bars", 3, edges},
                          {"other actions keep every bar", 0, all}};
    for (const Case& k : cases) {
        plateSetting t = s;
        t.tooCloseBarAction = k.action;
        t.minValidBarDistance = 0.07f;
        BottomBarsRegion r(t, 2, 3.0f, 1.2f, 3.02f);
        r.panels[1]->barShiftSide = false;
        r.panels[1]->regenerateAll();
        expectNamedList(offsets(r.panels[1]->rxBars, 2), k.want, k.what);
    }

    // A panel whose region is gone: empty groups, offsets flags kept, the diameter step asked.
    auto loose = testpanel::rectangle(3.0f, 1.2f, s);
    loose->zBarsOffset = 7;
    loose->xBarsOffset = 7;
    loose->steps.diametersDirty = 0;
    loose->layoutZBottomBars();
    loose->layoutXBottomBars();
    ASSERT_TRUE(loose->rzBars && loose->rzcBars && loose->rxBars && loose->rxcBars);
    EXPECT_TRUE(offsets(loose->rzBars, 0).empty());
    EXPECT_TRUE(offsets(loose->rxBars, 2).empty());
    EXPECT_EQ(loose->zBarsOffset, 7);
    EXPECT_EQ(loose->xBarsOffset, 7);
    EXPECT_EQ(loose->steps.diametersDirty, 1);
    EXPECT_EQ(loose->steps.zBarsDirty, 0);
    EXPECT_EQ(loose->steps.spacerPadsDirty, 1);
}

// Every fitted bottom bar keeps, as its two panel-edge points, where its line crosses the panel
// edges (across coordinate 0, in the bar's frame), whatever its own ends do there: the TC bars
// stop 10 mm short of the edges along Z, and are still marked at the edges.
TEST(PanelBottomBars, FittedBarsKeepThePanelEdgePoints)
{
    for (int32_t slabType : {0, 1, 2}) {
        SCOPED_TRACE(slabType);
        plateSetting s;
        s.slabType = slabType;
        BottomBarsRegion r(s, 1, 3.0f, 1.2f, 0);
        subPlate& panel = *r.panels[0];
        panel.regenerateAll();
        const struct {
            RebarBatch* group;
            bool alongZ;
            float edge;
        } groups[] = {{panel.rxBars, false, 3.0f}, {panel.rzBars, true, 1.2f}};
        for (const auto& g : groups) {
            ASSERT_TRUE(g.group);
            const auto bars = g.group->copyRebarList(true);
            ASSERT_FALSE(bars.empty());
            for (const auto& bar : bars) {
                EXPECT_TRUE(bar->axisSet);
                const Vector3 from = bar->axisStart, to = bar->axisEnd;
                EXPECT_NEAR(g.alongZ ? from.z : from.x, 0.0f, 1e-5f);
                EXPECT_NEAR(g.alongZ ? to.z : to.x, g.edge, 1e-5f);
                EXPECT_NEAR(g.alongZ ? from.x : from.z, 0.0f, 1e-6f);
                EXPECT_NEAR(g.alongZ ? to.x : to.z, 0.0f, 1e-6f);
            }
        }
    }
}
