// The panel's live bottom-bar dimensions and the edit a typed value makes, with undo.
#include <gtest/gtest.h>

#include "../pipeline/PipelineFixtures.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

// Reads the z offsets of the bars not marked removed, in list order, as plain floats. The result
// is detached from the group, so a list taken before an edit can be compared with the state after
// it.
std::vector<float> liveZ(const RebarBatch* g)
{
    std::vector<float> out;
    for (const auto& b : g->copyRebarList(true))
        if (!b->removed)
            out.push_back(b->offset.z);
    return out;
}

class PanelEditDimensions : public ::testing::Test {
protected:
    UndoStack stack;
    ObjectManager manager;
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<Plate> region;

    void SetUp() override
    {
        manager.reset();
        panel = pipeline::rectangle(3.0f, 0.8f);
        region = pipeline::inRegion(panel);
        auto& x = pipeline::group(*panel, panel->rxBars);
        // Five X bars 0.2 apart, the last one on the panel's edge at z = 0.8; the typed-move test
        // depends on this spacing.
        for (const float z : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f})
            pipeline::xBar(x, z, 0.0f, 3.0f);
        auto& zb = pipeline::group(*panel, panel->rzBars);
        for (const float xx : {0.0f, 1.5f, 3.0f})
            pipeline::bar(zb, pipeline::Vector3(xx, 0, 0), pipeline::Vector3(0, 0, 0), pipeline::Vector3(0, 0, 0.8f));
    }
    void TearDown() override { manager.clear(); }
};

TEST_F(PanelEditDimensions, ProcessorSettingsFollowViewSide)
{
    DimProcessor p;
    panel->configureEditDimProcessor(p, false);
    EXPECT_FLOAT_EQ(p.textHeight, 0.06f);
    EXPECT_FLOAT_EQ(p.widthFactor, 0.85f);
    EXPECT_EQ(p.rowSpacing, (std::array<float, 5>{1.25f, 1.25f, 1.25f, 1.25f, 1.0f}));
    EXPECT_EQ(p.sideOptions, (std::array<uint32_t, 4>{19, 19, 19, 18}));
    panel->configureEditDimProcessor(p, true);
    // The two calls differ in the flag alone, and the last two side options trade places: 19, 18
    // becomes 18, 19.
    EXPECT_EQ(p.sideOptions, (std::array<uint32_t, 4>{19, 19, 18, 19}));
    // The unturned panel's X axis points to +x.
    EXPECT_FALSE(panel->viewSideFlag());
    // Half a turn about Y points the X axis to -x, and that is what turns the flag on.
    panel->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI)), VORN::Vector3::UNIT_Y), false);
    EXPECT_TRUE(panel->viewSideFlag());
}

TEST_F(PanelEditDimensions, BottomBarsGiveLiveDimensionsAndNoneWithoutZBars)
{
    {
        DimProcessor p;
        panel->buildEditDimensions(p);
    }
    ASSERT_TRUE(panel->editDimensions);
    EXPECT_FALSE(panel->editDimensions->items().empty());
    EXPECT_EQ(panel->editDimensions->getOwner().lock(), panel);
    for (const auto& b : panel->rzBars->copyRebarList(true))
        b->setRemoved(true, false);
    // Clearing empties the group but leaves rzBars itself set, so the second build meets an empty
    // group and must drop the items of the first build.
    panel->rzBars->clear();
    DimProcessor p;
    panel->buildEditDimensions(p);
    EXPECT_TRUE(panel->editDimensions->items().empty());
}

TEST_F(PanelEditDimensions, TypedFirstBarMoveUndoesAndRedoes)
{
    const std::vector<float> before = liveZ(panel->rxBars);
    panel->onBottomBarDimChanged(panel->rxBars, 0, 0.05f, pipeline::Vector3(0, 0, 0.05f));
    const std::vector<float> moved = liveZ(panel->rxBars);
    // The typed 0.05 shifts the first four bars together (0.2 becomes 0.25, 0.6 becomes 0.65),
    // while the bar on the edge at 0.8 stays, so the last gap shrinks from 0.2 to 0.15.
    const std::vector<float> expected = {0.05f, 0.25f, 0.45f, 0.65f, 0.8f};
    ASSERT_EQ(moved.size(), expected.size());
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_NEAR(moved[i], expected[i], 1e-4f);
    EXPECT_EQ(panel->steps.dimensionsDirty, 1);
    EXPECT_EQ(panel->regenerateRequested, 1);
    stack.undo();
    // Compared without a tolerance: undo has to bring back the same floats, which subtracting the
    // shift again might not give.
    EXPECT_EQ(liveZ(panel->rxBars), before);
    stack.redo();
    const std::vector<float> again = liveZ(panel->rxBars);
    ASSERT_EQ(again.size(), expected.size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_NEAR(again[i], expected[i], 1e-4f);
}

TEST_F(PanelEditDimensions, ForeignGroupIsIgnored)
{
    const std::vector<float> before = liveZ(panel->rxBars);
    RebarBatch other;
    panel->onBottomBarDimChanged(&other, 0, 0.05f, pipeline::Vector3(0, 0, 0.05f));
    // The group holds five bars, so index 9 names none of them and the list must stay as it was.
    panel->onBottomBarDimChanged(panel->rxBars, 9, 0.05f, pipeline::Vector3(0, 0, 0.05f));
    EXPECT_EQ(liveZ(panel->rxBars), before);
}

}  // namespace
}  // namespace zel
