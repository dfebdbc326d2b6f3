// The column bars: one bar along every panel edge on a column linked to the region's record.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A 2.4 x 2 panel with a 0.4 x 0.4 notch at its far corner, the child of a region on a floor; a
// square column fills the notch and is linked to the region's record through a beam.
struct Scene {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::shared_ptr<subPlate> panel = makeObject<subPlate>();
    std::shared_ptr<SearchResult> record, beam, column;

    Scene(const plateSetting& s, bool withColumn)
    {
        // The results are created through this search object below, so it has to be in place
        // before the first createResult call.
        floor->search = std::make_shared<BPCSearch>();
        floor->addChild(region);
        panel->ownSetting = std::make_shared<plateSetting>(s);
        panel->baseOutline.clear();
        SingleLine boundary;
        // The notch gives two consecutive edges, (2.4, 1.6) to (2.0, 1.6) and (2.0, 1.6) to (2.0,
        // 2.0); these are the edges that the tests expect to get bars, in this order.
        for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 1.6f), Vector3(2.0f, 0, 1.6f),
                                 Vector3(2.0f, 0, 2.0f), Vector3(0, 0, 2.0f)})
            boundary.vertices.emplace_back(p);
        boundary.closed = true;
        panel->baseOutline.lines.push_back(boundary);
        // All step flags start at zero, so a pass has work to do only after a test raises its
        // flag.
        std::fill(panel->steps.bytes(), panel->steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
        region->addChild(panel);
        record = floor->search->createResult(5);
        // The record covers the full 2.4 x 2 rectangle, notch included, unlike the panel outline.
        for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 2), Vector3(0, 0, 2)})
            record->recognisedOutline.push_back(p);
        region->linkReference(record);
        // The beam touches the far side z = 2.0 over the notch width, x from 2.0 to 2.4.
        beam = floor->search->createResult(3);
        for (const Vector3& p : {Vector3(2.0f, 0, 2.0f), Vector3(2.4f, 0, 2.0f), Vector3(2.4f, 0, 2.3f),
                                 Vector3(2.0f, 0, 2.3f)})
            beam->recognisedOutline.push_back(p);
        // The record links to the beam and the beam to the column; the record gets no direct link
        // to the column, so the column has to be found in two steps.
        record->addLink(beam);
        if (withColumn)
            addColumn();
    }
    void addColumn()
    {
        column = floor->search->createResult(1);
        for (const Vector3& p : {Vector3(2.0f, 0, 1.6f), Vector3(2.4f, 0, 1.6f), Vector3(2.4f, 0, 2.0f),
                                 Vector3(2.0f, 0, 2.0f)})
            column->recognisedOutline.push_back(p);
        beam->addLink(column);
    }
    void removeColumn()
    {
        // The list index is the number given to createResult for the column. The beam's link is
        // not touched here; the column leaves the floor's list and the scene drops its own
        // pointer.
        auto& list = floor->search->results[1];
        list.erase(std::remove(list.begin(), list.end(), column), list.end());
        column.reset();
    }
    std::vector<std::shared_ptr<RebarData>> run()
    {
        // A finished pass resets this flag, so it is raised again before each run; otherwise a
        // second run would do nothing.
        panel->steps.columnBarsDirty = 1;
        panel->layoutColumnBars();
        // The group pointer stays null until a pass has created the group, and that case counts as
        // no bars.
        return panel->ccBars ? panel->ccBars->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
    }
};

plateSetting columnSetting()
{
    plateSetting s;
    s.columnBars = true;
    return s;
}

// Both helpers read the shape's first line and leave out the bar's offset.
Vector3 startOf(const RebarData& bar) { return bar.shape.lines.front().vertices.front().position(); }
Vector3 endOf(const RebarData& bar) { return bar.shape.lines.front().vertices.back().position(); }

// Heights are not compared, just the position in the panel plane.
void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(PanelColumnBars, NotchEdgesOnAColumnGetOneBarEach)
{
    Scene scene(columnSetting(), true);
    const auto bars = scene.run();
    ASSERT_EQ(bars.size(), 2u);
    // The pass clears its own flag and raises the one for the bar heights.
    EXPECT_EQ(scene.panel->steps.barHeightsDirty, 1);
    EXPECT_EQ(scene.panel->steps.columnBarsDirty, 0);
    // Edge (2.4, 1.6) -> (2.0, 1.6): set in by radius + cover, turned to run +X, extended back.
    const float inset = 0.004f + 0.015f;
    const RebarData& a = *bars[0];
    EXPECT_FLOAT_EQ(a.radius, 0.004f);
    // The start is x = 2.0 - 0.28 = 1.72, and z = 1.6 - 0.019 = 1.581 lies on the panel's side of
    // the edge.
    expectNear(startOf(a), Vector3(2.0f - 0.28f, 0, 1.6f - inset));
    // The far end depends on the panel edge it meets, so the expected shift is asked from the
    // panel at that point and direction instead of being written as a number.
    const float shiftA = scene.panel->queryEdgeEndTreatment(Vector3(2.4f, 0, 1.6f - inset), Vector3(1, 0, 0)).shift;
    expectNear(endOf(a), Vector3(2.4f + shiftA, 0, 1.6f - inset));
    EXPECT_TRUE(a.axisSet);
    // The axis spans the whole panel along the bar's line, x from 0 to 2.4, although the bar
    // itself starts at 1.72.
    expectNear(a.axisStart, Vector3(0, 0, 1.6f - inset));
    expectNear(a.axisEnd, Vector3(2.4f, 0, 1.6f - inset));
    // Edge (2.0, 1.6) -> (2.0, 2.0): along +Z.
    const RebarData& b = *bars[1];
    expectNear(startOf(b), Vector3(2.0f - inset, 0, 1.6f - 0.28f));
    const float shiftB = scene.panel->queryEdgeEndTreatment(Vector3(2.0f - inset, 0, 2.0f), Vector3(0, 0, 1)).shift;
    expectNear(endOf(b), Vector3(2.0f - inset, 0, 2.0f + shiftB));
    expectNear(b.axisStart, Vector3(2.0f - inset, 0, 0));
    expectNear(b.axisEnd, Vector3(2.0f - inset, 0, 2.0f));
}

TEST(PanelColumnBars, RectangularPanelEdgesAreNotColumnEdges)
{
    Scene scene(columnSetting(), true);
    // The column stays linked and now lies inside the far corner, sharing part of the edges x =
    // 2.4 and z = 2.0; that contact alone must give no bar.
    scene.panel->baseOutline.lines.front().vertices.clear();
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 2.0f), Vector3(0, 0, 2.0f)})
        scene.panel->baseOutline.lines.front().vertices.emplace_back(p);
    EXPECT_TRUE(scene.run().empty());
}

TEST(PanelColumnBars, OffOrSlabTypeTwoOrNoColumnClearsTheGroup)
{
    struct Case {
        const char* name;
        bool columnBars;
        int32_t slabType;
        bool keepColumn;
    };
    // Slab type 1 is the control case: changing the type to a value other than 2 keeps both bars.
    for (const Case& c : {Case{"off", false, 0, true}, Case{"slab type 2", true, 2, true},
                          Case{"slab type 1", true, 1, true}, Case{"no column", true, 0, false}}) {
        SCOPED_TRACE(c.name);
        Scene scene(columnSetting(), true);
        ASSERT_EQ(scene.run().size(), 2u);
        // These handles outlive the clearing, so the old bars can still be checked for their
        // removed mark.
        const auto earlier = scene.panel->ccBars->copyRebarList(true);
        scene.panel->ownSetting->columnBars = c.columnBars;
        scene.panel->ownSetting->slabType = c.slabType;
        if (!c.keepColumn)
            scene.removeColumn();
        // The first run already raised this flag; without the reset the check after the second run
        // would prove nothing.
        scene.panel->steps.barHeightsDirty = 0;
        const auto bars = scene.run();
        const bool expectBars = c.columnBars && c.slabType != 2 && c.keepColumn;
        EXPECT_EQ(bars.size(), expectBars ? 2u : 0u);
        // The heights are marked dirty even when the pass leaves the group empty.
        EXPECT_EQ(scene.panel->steps.barHeightsDirty, 1);
        if (!expectBars) {
            for (const auto& bar : earlier)
                EXPECT_TRUE(bar->removed);
        }
    }
}

TEST(PanelColumnBars, CleanFlagChangesNothing)
{
    Scene scene(columnSetting(), true);
    // Called directly because run() would raise the flag; with it clear, not even the group is
    // created.
    scene.panel->layoutColumnBars();
    EXPECT_EQ(scene.panel->ccBars, nullptr);
}

TEST(PanelColumnBars, BarAlreadyFollowingTheEdgeInsideSkipsIt)
{
    // A bottom bar along X at the given depth below the notch edge z = 1.6 (positive: inside).
    struct Case {
        const char* name;
        float inside;
        size_t bars;
    };
    // The limit is one-sided: a bar 0.04 inside the edge replaces the column bar, while one
    // equally far outside, or 0.06 inside, does not.
    for (const Case& c : {Case{"0.04 inside", 0.04f, 1}, Case{"0.04 outside", -0.04f, 2},
                          Case{"0.06 inside", 0.06f, 2}}) {
        SCOPED_TRACE(c.name);
        Scene scene(columnSetting(), true);
        auto g = makeObject<RebarBatch>();
        scene.panel->addChild(g);
        scene.panel->rxBars = g.get();
        auto bar = g->addRebar(RebarKind::Plain);
        // The panel lies on the smaller z side of this edge, so 0.04 inside gives z = 1.56 and
        // 0.04 outside gives 1.64.
        const float z = 1.6f - c.inside;
        SingleLine line;
        line.vertices.emplace_back(Vector3(0.03f, 0, 0));
        line.vertices.emplace_back(Vector3(2.37f, 0, 0));
        MultiLine shape;
        shape.lines.push_back(line);
        bar->setShape(shape);
        // The shape is drawn at z = 0 and moved into place by the offset, whereas the axis below
        // is given directly at z.
        bar->assignOffset(Vector3(0, 0, z));
        bar->axisStart = Vector3(0, 0, z);
        bar->axisEnd = Vector3(2.4f, 0, z);
        bar->axisSet = true;
        const auto bars = scene.run();
        ASSERT_EQ(bars.size(), c.bars);
        if (c.bars == 1) {
            EXPECT_NEAR(startOf(*bars[0]).x, 2.0f - 0.019f, 1e-4f);  // only the edge along Z
        }
    }
}

TEST(PanelColumnBars, RemovedColumnRemovesItsBarOnTheNextPass)
{
    Scene scene(columnSetting(), true);
    const auto first = scene.run();
    ASSERT_EQ(first.size(), 2u);
    // The first run's bars are held in the local list, so their state can be read after the group
    // has emptied.
    scene.removeColumn();
    EXPECT_TRUE(scene.run().empty());
    for (const auto& bar : first)
        EXPECT_TRUE(bar->removed);
    // The column back: the group fills up again.
    scene.addColumn();
    EXPECT_EQ(scene.run().size(), 2u);
}
