// The filled steps inside a panel's regeneration: a type 0 panel with hand-laid bottom bars and
// truss bars gets its gap bar, loses the bar under a truss, gets its lifting points and ends with
// every bar at its height.
#include <gtest/gtest.h>

#include "PipelineFixtures.h"

using namespace zel;
using pipeline::Vector3;

TEST(PanelPipelineChain, GapRemovalLiftingAndHeightsInOneRegeneration)
{
    auto panel = pipeline::rectangle(3.0f, 1.6f);
    auto region = pipeline::inRegion(panel);
    auto& x = pipeline::group(*panel, panel->rxBars);
    // A gap wider than two spacings between 0.4 and 0.9 (a truss at 0.68 in it: the new bar goes one spacing below 0.9) and a truss over
    // the bar at 1.1. A gap bar whose new neighbours lie closer would go again under its truss.
    for (const float z : {0.0f, 0.2f, 0.4f, 0.9f, 1.1f, 1.3f, 1.5f})
        pipeline::xBar(x, z, 0.0f, 3.0f);
    auto& z = pipeline::group(*panel, panel->rzBars);
    for (int i = 0; i < 3; ++i)
        pipeline::bar(z, Vector3(0.5f + float(i), 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1.6f));
    auto& t = pipeline::group(*panel, panel->trusses);
    auto gapTruss = pipeline::trussX(t, 0.1f, 0.68f, 2.8f, 0.3f);
    auto overTruss = pipeline::trussX(t, 0.1f, 1.1f, 2.8f, 0.3f);
    panel->steps.trussGapBarsDirty = 1;
    panel->steps.liftingBarsDirty = 1;
    panel->steps.barHeightsDirty = 1;
    panel->regenerate();

    const auto bars = pipeline::live(panel->rxBars);
    std::vector<float> zs;
    for (const auto& bar : bars)
        zs.push_back(bar->offset.z);
    const std::vector<float> expected = {0.0f, 0.2f, 0.4f, 0.7f, 0.9f, 1.3f, 1.5f};
    ASSERT_EQ(zs.size(), expected.size());
    for (size_t i = 0; i < zs.size(); ++i)
        EXPECT_NEAR(zs[i], expected[i], 1e-5f);
    EXPECT_EQ(panel->steps.barsUnderTrussDirty, 0);
    EXPECT_EQ(panel->steps.barHeightsDirty, 0);
    // Lifting points on both trusses (the first and the last).
    for (const auto& truss : {gapTruss, overTruss}) {
        std::vector<BaseObject*> linked;
        truss->collectLinkedObjects(linked);
        EXPECT_EQ(linked.size(), 2u);
    }
    // Heights: X bars above B0, Z bars below, trusses on the X layer.
    const float B0 = panel->layerReferenceHeights().first;
    for (const auto& bar : bars)
        EXPECT_NEAR(bar->offset.y, B0 + 0.004f, 1e-6f);
    for (const auto& bar : pipeline::live(panel->rzBars))
        EXPECT_NEAR(bar->offset.y, B0 - 0.004f, 1e-6f);
    EXPECT_NEAR(gapTruss->getPosition().y, B0 + 0.004f, 1e-6f);
}
