// Reference heights of the two bottom-bar layers, the truss height over them, the steel volume
// of the bar groups and the purge of automatically placed bars.
#include <gtest/gtest.h>

#include <cmath>

#include "PanelFixtures.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"

using namespace zel;
using VORN::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

// Bars along X of radius 5 mm, along Z of radius 4 mm.
void addBottomBars(subPlate& panel)
{
    auto& rx = testpanel::group(panel, panel.rxBars);
    auto& rz = testpanel::group(panel, panel.rzBars);
    testpanel::bar(rx, Vector3(0, 0, 0.5f), Vector3(3, 0, 0.5f), 0.005f);
    testpanel::bar(rz, Vector3(1, 0, 0), Vector3(1, 0, 1.2f), 0.004f);
}

}  // namespace

TEST(PanelLayerHeights, LayersStackOnTheCoverBySlabTypeAndMode)
{
    const float chord = lookupWalkingChordDiameterB(9, nullptr, false);
    const float web = lookupWalkingWebDiameter(9, nullptr, true);
    struct Case {
        const char* what;
        int32_t slabType, mode;
        bool reversed;
        float lower, upper;
    };
    // Cover 0.015; X bars r 0.005, Z bars r 0.004; the panel has no region, so it never crosses
    // its region's split axis and modes 1 and 2 act as mode 0.
    const Case cases[] = {
        {"mode 0: Z bars below", 0, 0, false, 0.008f + 0.015f, 0.023f + 0.010f},
        {"mode 0 reversed: X bars below", 0, 0, true, 0.010f + 0.015f, 0.025f + 0.008f},
        {"mode 1 without a split axis acts as mode 0", 0, 1, false, 0.023f, 0.033f},
        {"mode 3 type 0 off the split axis: the layers swap over the chord", 0, 3, false,
         chord + 0.015f + 0.008f, chord + 0.015f + 0.008f + 0.010f},
        {"PK3 panel", 1, 0, false, 0.06f - 0.025f + web + 0.010f, 0.06f - 0.025f + web + 0.010f + 0.008f},
        {"TC panel: the second value is the upper radius", 2, 0, false, 0.023f, 0.005f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plateSetting s;
        s.slabType = c.slabType;
        s.barLayering = c.mode;
        s.reverseElevation = c.reversed;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        addBottomBars(*panel);
        const auto [lower, upper] = panel->layerReferenceHeights();
        EXPECT_NEAR(lower, c.lower, 1e-6f);
        EXPECT_NEAR(upper, c.upper, 1e-6f);
    }
}

TEST(PanelLayerHeights, FreeBarsCountBelowOnlyWhenApartFromTheZBars)
{
    for (const bool crossing : {false, true}) {
        SCOPED_TRACE(crossing ? "crossing a Z bar" : "apart");
        plateSetting s;
        s.barLayering = 0;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        addBottomBars(*panel);
        auto& free = testpanel::group(*panel, panel->edgeStiffenerBars);
        auto bar = testpanel::bar(free, Vector3(0.2f, 0, 0.3f), Vector3(2.5f, 0, 0.3f), 0.007f);
        // The plan segment the crossing test reads.
        bar->axisStart = crossing ? Vector3(0.2f, 0, 0.3f) : Vector3(1.5f, 0, 0.3f);
        bar->axisEnd = Vector3(2.5f, 0, 0.3f);
        bar->axisSet = true;
        auto& rz = *panel->rzBars;
        rz.rebars.front()->axisStart = Vector3(1, 0, 0);
        rz.rebars.front()->axisEnd = Vector3(1, 0, 1.2f);
        rz.rebars.front()->axisSet = true;
        const float lower = panel->layerReferenceHeights().first;
        EXPECT_NEAR(lower, (crossing ? 0.008f : 0.014f) + 0.015f, 1e-6f);
    }
}

TEST(PanelLayerHeights, TrussHeightByMode)
{
    const float r = lookupWalkingChordDiameterB(9, nullptr, false) / 2;
    const float web = lookupWalkingWebDiameter(9, nullptr, true);
    struct Case {
        int32_t slabType, mode;
        bool reversed;
        float expected;
    };
    const std::pair<float, float> h{0.03f, 0.05f};
    const Case cases[] = {
        {0, 0, false, 0.03f + r},
        {0, 0, true, 0.03f - r},  // the half diameter turns with the offsets
        {0, 2, false, 0.03f + r},  // mode 2 without a split axis acts as mode 0
        {0, 3, false, 0.03f + r},  // mode 3 off the split axis
        {1, 0, false, 0.06f - 0.025f + web / 2},
    };
    for (const Case& c : cases) {
        plateSetting s;
        s.slabType = c.slabType;
        s.barLayering = c.mode;
        s.reverseElevation = c.reversed;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        EXPECT_NEAR(panel->trussHeight(h), c.expected, 1e-6f) << c.slabType << " " << c.mode << " " << c.reversed;
    }
}

TEST(PanelSteelVolume, StraightBarsCountTheirFullLength)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    EXPECT_FLOAT_EQ(panel->embeddedSteelVolume(), 0.0f);  // no groups
    auto& rx = testpanel::group(*panel, panel->rxBars);
    testpanel::bar(rx, Vector3(0.1f, 0.03f, 0.5f), Vector3(2.9f, 0.03f, 0.5f), 0.005f);
    // A bar that runs out of the concrete still counts whole.
    testpanel::bar(rx, Vector3(-0.5f, 0.03f, 0.8f), Vector3(2.5f, 0.03f, 0.8f), 0.004f);
    auto& free = testpanel::group(*panel, panel->edgeStiffenerBars);
    auto removed = testpanel::bar(free, Vector3(0.1f, 0.03f, 0.2f), Vector3(1.1f, 0.03f, 0.2f), 0.006f);
    removed->assignRemoved(true);
    const float expected = kPi * 0.005f * 0.005f * 2.8f + kPi * 0.004f * 0.004f * 3.0f;

    EXPECT_NEAR(panel->embeddedSteelVolume(), expected, expected * 1e-4f);
    // Split at the panel's mesh the pieces add up to the same volume.
    panel->markRenderDataDirty();
    ASSERT_TRUE(panel->rebuildMeshFromOutlines());
    EXPECT_NEAR(panel->embeddedSteelVolume(), expected, expected * 1e-3f);
}

TEST(PanelPurge, KeepsOnlyUserPlacedBars)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    auto& cx = testpanel::group(*panel, panel->cxBars);
    auto automatic = testpanel::bar(cx, Vector3(0, 0, 0.2f), Vector3(1, 0, 0.2f), 0.006f);
    auto user = testpanel::bar(cx, Vector3(0, 0, 0.4f), Vector3(1, 0, 0.4f), 0.006f);
    user->auxFlag = true;
    purgeAutoPlacedBars(&cx);
    ASSERT_EQ(cx.rebars.size(), 1u);
    EXPECT_EQ(cx.rebars.front(), user);
    purgeAutoPlacedBars(nullptr);  // nothing happens
}

TEST(PanelLayerHeights, AcrossTheRegionSplitAxis)
{
    const float chord = lookupWalkingChordDiameterB(9, nullptr, false);
    struct Case {
        int32_t mode;
        bool crossing;
        float lower, upper, truss;
    };
    // X bars r 0.005, Z bars r 0.004, cover 0.015; h1 = lower, h2 = upper for the truss.
    const Case cases[] = {
        {1, true, 0.025f, 0.033f, 0.033f + chord / 2},  // X bars below, the truss on the upper layer
        {1, false, 0.023f, 0.033f, 0.023f + chord / 2},  // acts as mode 0
        {2, true, 0.025f, 0.033f, 0.025f - chord / 2},
        {3, true, 0.025f, 0.033f, 0.025f - chord / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.crossing ? " crossing" : " along"));
        plateSetting s;
        s.barLayering = c.mode;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        addBottomBars(*panel);
        auto region = makeObject<Plate>();
        region->addChild(panel);
        region->splitData = std::make_shared<plateSplitData>();
        // The panel's X axis runs along plan X; it crosses a record that is longer along Z.
        region->splitData->extentX = c.crossing ? 3.0f : 6.0f;
        region->splitData->extentZ = c.crossing ? 6.0f : 3.0f;
        ASSERT_EQ(panel->crossesRegionSplitAxis(), c.crossing);
        const auto heights = panel->layerReferenceHeights();
        EXPECT_NEAR(heights.first, c.lower, 1e-6f);
        EXPECT_NEAR(heights.second, c.upper, 1e-6f);
        EXPECT_NEAR(panel->trussHeight(heights), c.truss, 1e-6f);
    }
}
