// Plan dimensions of the slab views: boxes, bottom-bar positions, item texts with their default
// names, the one-sided dimension style of a plain outline, group ids of further bar groups, and
// the panel's bars read without being changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "../../slab/pipeline/PipelineFixtures.h"
#include "drawing/slab/SlabPlanDimensions.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "stair/LiftPoint.h"

namespace zel {
namespace {

using VORN::Matrix4;
using VORN::Vector3;

SingleLine itemLine(float x0, float z0, float x1, float z1, int kind)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        line.addPoint(p, 0);
    line.closed = true;
    line.kind = kind;
    return line;
}

// A view of the panel frame's x/z plane as x/y (z up the sheet).
Matrix4 planOfXZ()
{
    Matrix4 m = Matrix4::IDENTITY;
    m[1][1] = 0;
    m[1][2] = 1;
    m[2][1] = -1;
    m[2][2] = 0;
    return m;
}

std::set<std::string> textsOf(const DimProcessor& p)
{
    std::set<std::string> out;
    for (const auto* t : p.bounds.texts)
        out.insert(t->text.asUTF8());
    return out;
}

TEST(SlabPlanDimensions, BoxesItemsAndPlainOutline)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    panel->baseOutline.lines.push_back(itemLine(0.4f, 0.3f, 0.486f, 0.386f, 3));  // no name: "XH"
    panel->baseOutline.lines.push_back(itemLine(2.0f, 0.3f, 2.1f, 0.4f, 4));      // no name: "ZSJ"
    auto& rx = pipeline::group(*panel, panel->rxBars);
    for (float z : {0.1f, 0.6f, 1.1f})
        pipeline::xBar(rx, z, 0.02f, 2.98f);
    const auto before = rx.rebars.front()->shape.lines.front().vertices.size();

    struct Case {
        bool outlineView;
        int dimStyle;
    };
    for (const Case c : {Case{true, 0}, Case{true, 1}, Case{false, 0}}) {
        DimProcessor p;
        std::vector<std::shared_ptr<MultiLine>> outlines;
        std::vector<Vector3> lifts;
        const PlanDimensionResult r = panel->layoutPlanDimensions(planOfXZ(), c.outlineView, Vector3::ZERO, nullptr, p,
                                                                  outlines, lifts, false, 0, c.dimStyle, 0);
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_NEAR(r.outline[0], 0, 1e-6);
        EXPECT_NEAR(r.outline[1], 1.2f, 1e-6);
        EXPECT_NEAR(r.outline[2], 3.0f, 1e-6);
        EXPECT_NEAR(r.outline[3], 0, 1e-6);
        EXPECT_NEAR(r.bars[0], 0.02f, 1e-6);
        EXPECT_NEAR(r.bars[2], 2.98f, 1e-6);
        EXPECT_EQ(p.frameExtent[2], r.overall[2]);
        EXPECT_EQ(p.memberExtent[1], r.outline[1]);
        // The margins: the bars' box against the overall box, side by side (left, right, bottom,
        // top); the bars lie 0.02 inside the outline at both ends.
        EXPECT_EQ(p.rowShift, (std::array<float, 4>{r.bars[0] - r.overall[0], r.bars[2] - r.overall[2],
                                                    r.bars[3] - r.overall[3], r.bars[1] - r.overall[1]}));
        EXPECT_NEAR(p.rowShift[0], 0.02f, 1e-6);
        EXPECT_NEAR(p.rowShift[1], -0.02f, 1e-6);
        if (c.outlineView) {
            EXPECT_EQ(textsOf(p), (std::set<std::string>{"XH", "ZSJ"})) << c.dimStyle;
        } else {
            EXPECT_TRUE(textsOf(p).empty());
        }
        if (c.dimStyle == 0) {
            // Each X bar's y on the right row.
            std::set<float> ys;
            for (const auto& item : p.outerItems[3])
                ys.insert(item->coordinate);
            EXPECT_EQ(ys, (std::set<float>{0.1f, 0.6f, 1.1f}));
            EXPECT_EQ(p.sideOptions[2], 0u);
        } else {
            // A plain rectangle: only one side dimensioned.
            EXPECT_FALSE(r.stepped);
            EXPECT_EQ(p.sideOptions[2], 27u);
        }
        if (c.outlineView)
            for (uint8_t flag : r.sideFlags)
                EXPECT_EQ(flag, 1);
    }
    EXPECT_EQ(rx.rebars.front()->shape.lines.front().vertices.size(), before);
}

TEST(SlabPlanDimensions, FurtherGroupsAdvanceTheGroupId)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    DimProcessor p;
    std::vector<std::shared_ptr<MultiLine>> shapes;
    EXPECT_EQ(panel->dimensionBarGroup(nullptr, Matrix4::IDENTITY, p, {1.5f, 0.6f}, 512, shapes), 768);
    auto& cx = pipeline::group(*panel, panel->cxBars);
    pipeline::xBar(cx, 0.3f, 1.0f, 2.0f);
    EXPECT_EQ(panel->dimensionBarGroup(&cx, planOfXZ(), p, {0.5f, 0.6f}, 768, shapes), 1024);
    ASSERT_EQ(shapes.size(), 1u);
    // Horizontal, the reference left of it: the bar's span on side 1 (its y on the right row).
    ASSERT_EQ(p.outerItems[3].size(), 1u);
    EXPECT_NEAR(p.outerItems[3][0]->coordinate, 0.3f, 1e-6);
    EXPECT_EQ(p.outerItems[3][0]->flags, 50u);
}

// The lifting points on the truss bars give the outline view's lifting positions at their nodes
// (none in the reinforcement view, none once the settings place no lifting points); the links
// stay as they were.
TEST(SlabPlanDimensions, LiftingPointsOnTheTrussBars)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    auto& trusses = pipeline::group(*panel, panel->trusses);
    auto truss = pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
    auto point = makeObject<LiftPoint>();
    point->setPosition(Vector3(1.0f, 0.08f, 0.2f), false, false);
    truss->links.push_back(point);
    struct Case {
        bool outlineView, noLiftPoints;
        size_t expected;
    };
    for (const Case c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.outlineView << c.noLiftPoints);
        panel->ownSetting->noLiftPoints = c.noLiftPoints;
        panel->ownSetting->createHandRings = false;
        DimProcessor p;
        std::vector<std::shared_ptr<MultiLine>> outlines;
        std::vector<Vector3> lifts;
        panel->layoutPlanDimensions(planOfXZ(), c.outlineView, Vector3::ZERO, nullptr, p, outlines, lifts, false, 0, 0,
                                    0);
        ASSERT_EQ(lifts.size(), c.expected);
        if (c.expected) {
            EXPECT_NEAR(lifts[0].x, 1.0f, 1e-5);
            EXPECT_NEAR(lifts[0].y, 0.2f, 1e-5);
            EXPECT_EQ(lifts[0].z, 0.0f);
        }
    }
    EXPECT_EQ(truss->links.size(), 1u);
}

// A bottom chamfer gives the panel a narrower bottom outline: its boundary is the second view
// outline. A top chamfer only, or none, leaves the bottom the panel's outline: one view outline.
// With dimensions from the sides (style 1) a lifting point near the panel's low side is placed on
// the bottom row; one near the high side only when the points are not symmetric about the panel,
// i.e. some low point has no high point at its x.
TEST(SlabPlanDimensions, HighLiftingPointsMeasuredOnlyWhenAsymmetric)
{
    struct Case {
        const char* name;
        float highX;
        bool measuredAbove;
    };
    for (const Case& c : {Case{"symmetric", 1.0f, false}, Case{"asymmetric", 2.0f, true}}) {
        SCOPED_TRACE(c.name);
        auto panel = pipeline::rectangle(3.0f, 1.2f);
        auto& trusses = pipeline::group(*panel, panel->trusses);
        auto truss = pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
        std::vector<std::shared_ptr<LiftPoint>> points;  // the truss links them weakly
        for (const Vector3& at : {Vector3(1.0f, 0.08f, 0.2f), Vector3(c.highX, 0.08f, 1.0f)}) {
            points.push_back(makeObject<LiftPoint>());
            points.back()->setPosition(at, false, false);
            truss->links.push_back(points.back());
        }
        panel->ownSetting->createHandRings = false;
        DimProcessor p;
        std::vector<std::shared_ptr<MultiLine>> outlines;
        std::vector<Vector3> lifts;
        panel->layoutPlanDimensions(planOfXZ(), true, Vector3::ZERO, nullptr, p, outlines, lifts, false, 0, 1, 0);
        ASSERT_EQ(lifts.size(), 2u);
        const auto on = [&](size_t list, float x) {
            return std::any_of(p.outerItems[list].begin(), p.outerItems[list].end(),
                               [&](const auto& item) { return std::fabs(item->coordinate - x) < 1e-4f; });
        };
        EXPECT_TRUE(on(0, 1.0f));
        EXPECT_EQ(on(1, c.highX), c.measuredAbove);
    }
}

TEST(SlabPlanDimensions, ChamferedBottomIsTheSecondViewOutline)
{
    struct Case {
        bool top, bottom;
        size_t outlines;
    };
    for (const Case c : {Case{false, false, 1}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 2}}) {
        SCOPED_TRACE(::testing::Message() << "top " << c.top << " bottom " << c.bottom);
        plateSetting s;
        s.chamferTop = c.top;
        s.chamferBottom = c.bottom;
        s.chamferWidthBottom = 0.02f;
        s.chamferWidthTop = 0.03f;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->updateOutlineLayers(false);
        for (bool outlineView : {true, false}) {
            DimProcessor p;
            std::vector<std::shared_ptr<MultiLine>> outlines;
            std::vector<Vector3> lifts;
            const PlanDimensionResult r = panel->layoutPlanDimensions(planOfXZ(), outlineView, Vector3::ZERO, nullptr,
                                                                      p, outlines, lifts, false, 0, 0, 0);
            ASSERT_EQ(outlines.size(), c.outlines);
            // The outline box stays the panel's own.
            EXPECT_NEAR(r.outline[0], 0, 1e-6);
            EXPECT_NEAR(r.outline[2], 3.0f, 1e-6);
            if (c.outlines < 2)
                continue;
            ASSERT_EQ(outlines[1]->lines.size(), 1u);
            const SingleLine& bottom = outlines[1]->lines.front();
            ASSERT_EQ(bottom.vertices.size(), 4u);
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (const auto& v : bottom.vertices) {
                EXPECT_EQ(v.z, 0.0f);
                lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
                lo[1] = std::min(lo[1], v.y), hi[1] = std::max(hi[1], v.y);
            }
            EXPECT_NEAR(lo[0], 0.02f, 1e-5);
            EXPECT_NEAR(hi[0], 2.98f, 1e-5);
            EXPECT_NEAR(lo[1], 0.02f, 1e-5);
            EXPECT_NEAR(hi[1], 1.18f, 1e-5);
        }
    }
}

}  // namespace
}  // namespace zel
