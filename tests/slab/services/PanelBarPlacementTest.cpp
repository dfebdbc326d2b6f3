// Placing bottom bars and truss bars of a slab panel through a point, re-placing them around a
// rectangle, and the bar radii that follow the settings.
#include <gtest/gtest.h>

#include <cmath>

#include "PanelFixtures.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using VORN::Vector3;

namespace {

void expectPoint(const Vector3& p, const Vector3& q)
{
    EXPECT_NEAR(p.x, q.x, 1e-5f);
    EXPECT_NEAR(p.y, q.y, 1e-5f);
    EXPECT_NEAR(p.z, q.z, 1e-5f);
}

// Plan extent of a bar's lines, moved by its offset: (min along the axis, max along it).
std::pair<float, float> placedRunOf(const RebarData& bar, bool alongZ)
{
    float lo = 1e9f, hi = -1e9f;
    for (const auto& line : bar.shape.lines)
        for (const auto& v : line.vertices) {
            const float t = alongZ ? v.z + bar.offset.z : v.x + bar.offset.x;
            lo = std::min(lo, t), hi = std::max(hi, t);
        }
    return {lo, hi};
}

}  // namespace

TEST(PanelBarPlacement, BarThroughAPointAlongEitherAxis)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    panel->steps.diametersDirty = 0;
    // Along Z through (0.7, 0.4): the line reaches 10 m either way; the bar lies across the panel.
    auto zBar = panel->addBarLine(Vector3(0.7f, 0, 0.4f), true);
    ASSERT_TRUE(zBar);
    ASSERT_TRUE(panel->rzBars);
    expectPoint(panel->placementStart, Vector3(0.7f, 0, 0.4f - 10));
    expectPoint(panel->placementEnd, Vector3(0.7f, 0, 0.4f + 10));
    expectPoint(zBar->offset, Vector3(0.7f, 0, 0));
    auto [z0, z1] = placedRunOf(*zBar, true);
    EXPECT_NEAR(z0, 0.0f, 1e-4f);
    EXPECT_NEAR(z1, 1.2f, 1e-4f);
    EXPECT_EQ(panel->steps.diametersDirty, 1);
    EXPECT_EQ(panel->regenerateRequested, 1);

    // Along X through (0.7, 0.4).
    auto xBar = panel->addBarLine(Vector3(0.7f, 0, 0.4f), false);
    ASSERT_TRUE(xBar);
    expectPoint(panel->placementStart, Vector3(0.7f - 10, 0, 0.4f));
    expectPoint(panel->placementEnd, Vector3(0.7f + 10, 0, 0.4f));
    expectPoint(xBar->offset, Vector3(0, 0, 0.4f));
    auto [x0, x1] = placedRunOf(*xBar, false);
    EXPECT_NEAR(x0, 0.0f, 1e-4f);
    EXPECT_NEAR(x1, 3.0f, 1e-4f);
    EXPECT_EQ(panel->placementEdge, 0);
}

TEST(PanelBarPlacement, FirstAndLastZBarsAreEdgeBars)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    auto& rz = testpanel::group(*panel, panel->rzBars);
    struct Case {
        const char* what;
        float first, last;  // X offsets of the first and the last bar of the list
        size_t placed;      // index of the bar placed
        int32_t edge;
    };
    const Case cases[] = {
        {"first bar at the smallest X", 0.1f, 2.9f, 0, 1},
        {"first bar at the largest X", 2.9f, 0.1f, 0, 2},
        {"last bar at the largest X", 0.1f, 2.9f, 2, 2},
        {"last bar at the smallest X", 2.9f, 0.1f, 2, 1},
        {"inner bar", 0.1f, 2.9f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rz.editRebars().clear();
        for (float x : {c.first, 1.5f, c.last})
            rz.addRebar(RebarKind::Plain)->assignOffset(Vector3(x, 0, 0));
        auto bar = rz.rebars[c.placed];
        panel->placeBarLine(bar, bar->offset, true, true, nullptr);
        EXPECT_EQ(panel->placementEdge, c.edge);
    }
}

TEST(PanelBarPlacement, PartnerTakesTheSameLineAndUserPlacedBarsStay)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    auto& rx = testpanel::group(*panel, panel->rxBars);
    auto bar = rx.addRebar(RebarKind::Plain);
    auto partner = rx.addRebar(RebarKind::Plain);
    panel->placeBarLine(bar, Vector3(1, 0, 0.6f), false, true, partner);
    expectPoint(partner->offset, Vector3(0, 0, 0.6f));
    // The partner is the bar's companion: it carries only the lines of bent-up ends, and a
    // panel without a region bends no end up.
    EXPECT_TRUE(partner->shape.lines.empty());
    ASSERT_EQ(bar->shape.lines.size(), 1u);
    EXPECT_NEAR(placedRunOf(*bar, false).second, 3.0f, 1e-4f);

    // A user-placed bar inside a re-laid rectangle keeps its place and shape.
    auto user = rx.addRebar(RebarKind::Plain);
    user->auxFlag = true;
    user->assignOffset(Vector3(0, 0, 0.5f));
    panel->updateBottomBarGroups(1.0f, 1.2f, 0.45f, 0.55f, false);
    expectPoint(user->offset, Vector3(0, 0, 0.5f));
    EXPECT_TRUE(user->shape.lines.empty());
    EXPECT_EQ(panel->steps.barHeightsDirty, 1);
}

TEST(PanelBarPlacement, RectangleReplacesOnlyTheBarsThroughIt)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    auto& rz = testpanel::group(*panel, panel->rzBars);
    auto& rx = testpanel::group(*panel, panel->rxBars);
    for (float x : {0.5f, 1.0f, 2.0f})
        rz.addRebar(RebarKind::Plain)->assignOffset(Vector3(x, 0, 0));
    for (float z : {0.2f, 0.6f})
        rx.addRebar(RebarKind::Plain)->assignOffset(Vector3(0, 0, z));
    // Rectangle x 0.9..1.1, z 0.55..0.65: the Z bar at 1.0 and the X bar at 0.6 are re-placed.
    panel->updateBottomBarGroups(0.9f, 1.1f, 0.55f, 0.65f, false);
    EXPECT_TRUE(rz.rebars[0]->shape.lines.empty());
    EXPECT_EQ(rz.rebars[1]->shape.lines.size(), 1u);
    EXPECT_TRUE(rz.rebars[2]->shape.lines.empty());
    EXPECT_TRUE(rx.rebars[0]->shape.lines.empty());
    EXPECT_EQ(rx.rebars[1]->shape.lines.size(), 1u);
    // Just beyond the clearance a bar stays as it is.
    const float cZ = panel->barClearanceZ();
    rz.addRebar(RebarKind::Plain)->assignOffset(Vector3(1.1f + cZ + 0.001f, 0, 0));
    panel->updateBottomBarGroups(0.9f, 1.1f, 0.55f, 0.65f, false);
    EXPECT_TRUE(rz.rebars.back()->shape.lines.empty());
}

TEST(PanelBarPlacement, TrussThroughAPoint)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    panel->placeTrussBar(nullptr, Vector3(1.0f, 0, 0.6f));
    ASSERT_TRUE(panel->trusses);
    const auto trusses = panel->trusses->copyWalkingList();
    ASSERT_EQ(trusses.size(), 1u);
    const auto& path = trusses.front()->pathX;
    ASSERT_EQ(path.size(), 1u);
    // The default margins (0.05 at both ends, automatic lengths on 200 mm modules) grow to 0.1 so
    // that the 3.0 m panel gets a 2.8 m truss.
    EXPECT_NEAR(path.front().first.x, 0.1f, 1e-4f);
    EXPECT_NEAR(path.front().first.z, 0.6f, 1e-4f);
    EXPECT_NEAR(path.front().second, 2.8f, 1e-4f);
    expectPoint(panel->trussLineStart, Vector3(-9.0f, 0, 0.6f));
    expectPoint(panel->trussLineEnd, Vector3(11.0f, 0, 0.6f));
    EXPECT_EQ(panel->regenerateRequested, 1);

    // A truss placed outside the panel gets no path and leaves the group.
    panel->placeTrussBar(nullptr, Vector3(1.0f, 0, 5.0f));
    EXPECT_EQ(panel->trusses->copyWalkingList().size(), 1u);
}

TEST(PanelBarPlacement, RadiiFollowTheSettings)
{
    plateSetting s;
    s.bottomBarDiameterX = 0.010f;
    s.bottomBarDiameterX2 = 0.008f;
    s.bottomBarDiameterZ = 0.012f;
    s.bottomBarDiameterZ2 = 0.006f;
    s.edgeBarAsBottomBar = false;
    s.edgeBarDiameter = 0.014f;
    struct Case {
        const char* what;
        int32_t slabType, edgeMode;
        std::vector<float> x, z;  // radii in list order
    };
    const Case cases[] = {
        {"edge bars at both ends", 0, 0, {0.005f, 0.004f, 0.005f}, {0.007f, 0.003f, 0.006f, 0.007f}},
        {"no edge bars", 0, 2, {0.005f, 0.004f, 0.005f}, {0.006f, 0.003f, 0.006f, 0.003f}},
        {"TC panel", 2, 0, {0.004f, 0.004f, 0.004f}, {0.004f, 0.004f, 0.004f, 0.004f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.slabType = c.slabType;
        s.edgeBarExtendType = c.edgeMode;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        auto& rx = testpanel::group(*panel, panel->rxBars);
        auto& rz = testpanel::group(*panel, panel->rzBars);
        for (size_t i = 0; i < c.x.size(); ++i)
            rx.addRebar(RebarKind::Plain);
        for (size_t i = 0; i < c.z.size(); ++i)
            rz.addRebar(RebarKind::Plain);
        rz.rebars[1]->assignRemoved(true);  // removed bars take their radius too
        panel->steps.diametersDirty = 1;
        panel->steps.barHeightsDirty = 0;
        panel->applyBottomBarDiameters();
        EXPECT_EQ(panel->steps.diametersDirty, 0);
        EXPECT_EQ(panel->steps.barHeightsDirty, 1);
        for (size_t i = 0; i < c.x.size(); ++i)
            EXPECT_NEAR(rx.rebars[i]->radius, c.x[i], 1e-7f) << "x " << i;
        for (size_t i = 0; i < c.z.size(); ++i)
            EXPECT_NEAR(rz.rebars[i]->radius, c.z[i], 1e-7f) << "z " << i;
    }
    // Without the flag nothing changes.
    auto panel = testpanel::rectangle(3.0f, 1.2f, s);
    auto& rx = testpanel::group(*panel, panel->rxBars);
    rx.addRebar(RebarKind::Plain)->assignRadius(0.011f);
    panel->steps.diametersDirty = 0;
    panel->applyBottomBarDiameters();
    EXPECT_FLOAT_EQ(rx.rebars.front()->radius, 0.011f);
}

TEST(PanelBarPlacement, Clearances)
{
    plateSetting s;
    s.bottomBarDiameterX = 0.010f;
    s.bottomBarDiameterZ = 0.012f;
    s.edgeBarAsBottomBar = false;
    s.edgeBarDiameter = 0.008f;
    s.cableBoxMoveCustom = 0.03f;
    for (const int32_t mode : {0, 2}) {
        s.edgeBarExtendType = mode;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        EXPECT_NEAR(panel->barClearanceX(), 0.005f + 0.015f, 1e-7f);
        EXPECT_NEAR(panel->barClearanceX(true), 0.005f + 0.03f, 1e-7f);
        // Edge bars stand in for the Z bars while the edge-bar mode is at most 1.
        EXPECT_NEAR(panel->barClearanceZ(), (mode <= 1 ? 0.004f : 0.006f) + 0.015f, 1e-7f);
    }
    auto panel = testpanel::rectangle(3.0f, 1.2f, s);
    EXPECT_NEAR(panel->trussClearance(), lookupWalkingWidth(9, nullptr, false) / 2 + 0.015f, 1e-7f);
}

TEST(PanelBarPlacement, TrussesAroundARectangleAndAllTrusses)
{
    plateSetting s;
    s.trussSpecName.clear();
    auto panel = testpanel::rectangle(3.0f, 1.2f, s);
    panel->placeTrussBar(nullptr, Vector3(1.0f, 0, 0.3f));
    panel->placeTrussBar(nullptr, Vector3(1.0f, 0, 0.9f));
    auto trusses = panel->trusses->copyWalkingList();
    ASSERT_EQ(trusses.size(), 2u);
    // A changed outline: the panel is now 2 m long. Only the truss within reach of the rectangle
    // (its clearance plus half the default truss width) is laid again.
    panel->baseOutline.lines[0].vertices[1].x = 2.0f;
    panel->baseOutline.lines[0].vertices[2].x = 2.0f;
    const float reach = panel->trussClearance() + 0.04f;
    panel->updateBottomBarGroups(1.0f, 1.2f, 0.3f + reach - 0.01f, 0.3f + reach + 0.2f, false);
    // Trusses run between the automatic margins: 2.8 m on the 3 m panel, 1.8 m on the 2 m one.
    EXPECT_NEAR(trusses[0]->pathX.front().second, 2.8f, 1e-4f);  // trusses not asked for
    panel->updateBottomBarGroups(1.0f, 1.2f, 0.3f + reach - 0.01f, 0.3f + reach + 0.2f, true);
    EXPECT_NEAR(trusses[0]->pathX.front().second, 1.8f, 1e-4f);
    EXPECT_NEAR(trusses[1]->pathX.front().second, 2.8f, 1e-4f);
    // Every truss again, with the step flags of a truss change.
    panel->steps.liftingBarsDirty = 0;
    panel->regenerateRequested = 0;
    panel->relayAllTrusses();
    EXPECT_NEAR(trusses[1]->pathX.front().second, 1.8f, 1e-4f);
    EXPECT_EQ(panel->steps.liftingBarsDirty, 1);
    EXPECT_EQ(panel->regenerateRequested, 1);
    // The truss takes the settings' truss type.
    EXPECT_EQ(trusses[1]->typeIndex, s.trussTypeIndex);
}
