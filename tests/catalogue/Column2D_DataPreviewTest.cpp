// The column-section preview: outline and hoop lines with their colours, marker pools that only
// grow, dimensions of a free bar layout, and dimension drags moving rows of bars.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "geometry/MultiLine.h"
#include "layout/DimBatch.h"
#include "model/Shape3D.h"

using namespace zel;

namespace {

// Replaces the preview's scheduler with a queue, so a test decides when deferred calls run and can
// count them. The preview is a single shared instance, so its marker pool may already hold markers
// from an earlier test; tests compare shown markers, not the pool size.
class ColumnPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ColumnSectionPreview::instance().scheduler = [this](std::function<void()> call) {
            queued.push_back(std::move(call));
        };
    }
    // The scheduler lambda holds this fixture's address and must not outlive it in the shared
    // preview.
    void TearDown() override { ColumnSectionPreview::instance().scheduler = nullptr; }
    void runQueued()
    {
        // The queue is emptied before the calls run, so a call that schedules another adds it for
        // the next run and does not disturb the loop.
        auto calls = std::move(queued);
        queued.clear();
        for (auto& c : calls)
            c();
    }
    // relayout places n bars on each side with shared corners, so the outer ring has 4(n - 1)
    // bars: 20 for 6 and 12 for 4.
    static Column2D_Data setting(int perSide)
    {
        Column2D_Data s("KZ");
        s.rbCount_BSide = perSide;
        s.rbCount_HSide = perSide;
        s.relayout();
        return s;
    }
    static int shownMarkers()
    {
        int n = 0;
        for (const auto& m : ColumnSectionPreview::instance().barMarkers)
            n += m->isDisplayed() ? 1 : 0;
        return n;
    }
    std::vector<std::function<void()>> queued;
};

TEST_F(ColumnPreviewTest, RebuildIsDeferredAndMarkersAreReused)
{
    Column2D_Data big = setting(6);
    ASSERT_EQ(big.bars.size(), 20u);
    big.showPreview(true);
    EXPECT_EQ(queued.size(), 1u);  // nothing built inside the edit
    runQueued();
    auto& preview = ColumnSectionPreview::instance();
    ASSERT_TRUE(preview.root);
    ASSERT_GE(preview.barMarkers.size(), 20u);
    // A copy of the pointers, so later comparisons show that the same marker objects are still in
    // the same places.
    const auto markers = preview.barMarkers;
    EXPECT_EQ(shownMarkers(), 20);
    EXPECT_FLOAT_EQ(preview.barMarkers[0]->getPosition().x, big.bars[0].x);
    // The section lies in the scene's XZ plane, so a bar's y becomes the marker's z.
    EXPECT_FLOAT_EQ(preview.barMarkers[0]->getPosition().z, big.bars[0].y);

    Column2D_Data small = setting(4);
    ASSERT_EQ(small.bars.size(), 12u);
    small.showPreview(true);
    runQueued();
    EXPECT_EQ(shownMarkers(), 12);
    EXPECT_EQ(preview.barMarkers, markers);  // hidden, not destroyed

    // Going back to the larger section shows hidden markers again, with no new ones made.
    big.schedulePreviewRebuild();
    runQueued();
    EXPECT_EQ(shownMarkers(), 20);
    EXPECT_EQ(preview.barMarkers, markers);
}

TEST_F(ColumnPreviewTest, OutlineAndHoopsTakeTheirColours)
{
    Column2D_Data s = setting(4);
    ASSERT_FALSE(s.hoops.empty());
    while (s.hoops.size() < 16)
        s.hoops.push_back(s.hoops.front());
    s.rebuildPreview();
    const auto& lines = ColumnSectionPreview::instance().root->outline->lines;
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0].vertices.size(), 4u);
    EXPECT_TRUE(lines[0].closed);
    // The low nine bits hold the colour. Hoop 0 takes the first entry, 3, and hoop 15 wraps round
    // to the second, 4.
    EXPECT_EQ(lines[1].displayFlags & 0x1FF, 3u);
    EXPECT_EQ(lines[16].displayFlags & 0x1FF, 4u);  // hoop 15: entry 15 mod 14 = 1
    EXPECT_FALSE(lines[1].vertices.empty());
    for (const auto& v : lines[1].vertices)
        EXPECT_EQ(v.y, 0.0f);
}

TEST_F(ColumnPreviewTest, DimensionsOnlyForAFreeLayout)
{
    Column2D_Data s = setting(4);
    s.evenBarLayout = true;
    s.rebuildPreview();
    auto& preview = ColumnSectionPreview::instance();
    ASSERT_TRUE(preview.dimensions);
    EXPECT_TRUE(preview.dimensions->items().empty());
    s.evenBarLayout = false;
    // Rebuilds the dimensions alone, leaving outline and markers as they are.
    s.rebuildDimensions();
    // Four distinct x and four distinct y.
    EXPECT_EQ(preview.dimensions->items().size(), 8u);
    // The flag must be cleared again afterwards, because drags are ignored while it is set.
    EXPECT_FALSE(s.preview.rebuildingDimensions);
}

TEST_F(ColumnPreviewTest, DraggingMovesARowOnlyWhenTheDimensionShrinks)
{
    Column2D_Data s = setting(4);
    s.evenBarLayout = false;
    const auto [xs, ys] = s.distinctCoordinates();
    ASSERT_EQ(xs.size(), 4u);
    const auto before = s.bars;
    // Column 1 to the right: the gap to column 2 is the current length.
    const float gap = xs[2] - xs[1];
    s.onDimensionDragged(1, gap + 0.05f, VORN::Vector3(0.02f, 0, 0));  // grows: nothing moves
    EXPECT_EQ(s.bars, before);
    ASSERT_EQ(queued.size(), 1u);  // the dimensions are rebuilt later
    queued.clear();
    // The length shrinks, so the column follows the drag by 0.05 in x. The 0.01 in z is expected
    // to have no effect: a row moves along one axis only.
    s.onDimensionDragged(1, gap - 0.05f, VORN::Vector3(0.05f, 0, 0.01f));
    int moved = 0;
    for (size_t k = 0; k < s.bars.size(); ++k) {
        // Bars belong to the column when their old x lies within 1e-4 of it, since computed
        // positions need not be bit-equal.
        if (std::fabs(before[k].x - xs[1]) <= 1e-4f) {
            EXPECT_NEAR(s.bars[k].x, xs[1] + 0.05f, 1e-6f);
            ++moved;
        } else {
            EXPECT_EQ(s.bars[k].x, before[k].x);
        }
        EXPECT_EQ(s.bars[k].y, before[k].y);
    }
    EXPECT_EQ(moved, 2);  // the two bars of that column on the outer ring
    EXPECT_EQ(queued.size(), 1u);  // preview rebuild

    // Along the section's y axis (scene z), toward the edge below the first row.
    const auto now = s.bars;
    // Here the drag runs along z, so index 0 means the first row, not the first column. Only bars
    // at ys[0] go down by 0.01.
    s.onDimensionDragged(0, 0.0f, VORN::Vector3(0, 0, -0.01f));
    for (size_t k = 0; k < s.bars.size(); ++k)
        EXPECT_NEAR(s.bars[k].y, now[k].y - (std::fabs(now[k].y - ys[0]) <= 1e-4f ? 0.01f : 0.0f), 1e-6f);

    // While the dimensions are rebuilt, drags do nothing.
    const auto fixed = s.bars;
    // Set by hand to stand for a rebuild in progress; otherwise this shrinking drag would move
    // column 1.
    s.preview.rebuildingDimensions = true;
    s.onDimensionDragged(1, 0.0f, VORN::Vector3(0.05f, 0, 0));
    EXPECT_EQ(s.bars, fixed);
}

TEST_F(ColumnPreviewTest, RoundSectionBarsMoveTowardTheCentre)
{
    Column2D_Data s("ZR");
    s.isCycle = true;
    s.relayout();
    ASSERT_FALSE(s.bars.empty());
    const float d0 = std::hypot(s.bars[0].x, s.bars[0].y);
    // The distance from the centre drops by 0.02, although the drag vector is only 0.01 long.
    s.onDimensionDragged(0, 0.02f, VORN::Vector3(0.01f, 0, 0));
    EXPECT_NEAR(std::hypot(s.bars[0].x, s.bars[0].y), d0 - 0.02f, 1e-5f);
}

TEST_F(ColumnPreviewTest, ACallQueuedForASettingThatHasGoneIsDropped)
{
    {
        // The inner block destroys the setting while its call is still queued, so the call has to
        // notice this by itself before using it.
        Column2D_Data gone = setting(4);
        gone.schedulePreviewRebuild();
    }
    ASSERT_EQ(queued.size(), 1u);
    runQueued();  // must not touch the destroyed setting
    SUCCEED();
}

TEST(ColumnOutlines, CircleAndRectangle)
{
    SingleLine c;
    makeCircleOutline(c, 0.5f, VORN::Vector3(1, 0, 2));
    ASSERT_EQ(c.vertices.size(), 4u);
    EXPECT_TRUE(c.closed && c.isCircle);
    // The first point lies at the centre's x minus the radius, 1 - 0.5, and the second at its z
    // minus the radius, 2 - 0.5. Every vertex carries the same arc value, so the four arcs close
    // the circle.
    EXPECT_FLOAT_EQ(c.vertices[0].x, 0.5f);
    EXPECT_FLOAT_EQ(c.vertices[1].z, 1.5f);
    for (const auto& v : c.vertices)
        EXPECT_FLOAT_EQ(v.arcValue, -0.5f);
    SingleLine r;
    makeRectOutline(r, 2.0f, 1.0f, VORN::Vector3::ZERO);
    ASSERT_EQ(r.vertices.size(), 4u);
    EXPECT_TRUE(r.closed);
    EXPECT_FALSE(r.isCircle);
    // The third corner is half the width and half the height from the centre: 2.0 / 2 and 1.0 / 2.
    EXPECT_FLOAT_EQ(r.vertices[2].x, 1.0f);
    EXPECT_FLOAT_EQ(r.vertices[2].z, 0.5f);
}

}  // namespace
