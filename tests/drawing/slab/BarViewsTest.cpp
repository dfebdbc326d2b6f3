// Bar views of the member sheets: group keys and their layers, section points of bar pieces,
// segment-end and anchor-plate positions on the outer rows, the rules of bar labels and the
// section marks at the ends of a span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../../dxf/RecordingDocument.h"
#include "dxf/BarViews.h"
#include "dxf/RebarLegend.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/DimProcessor.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

std::shared_ptr<RebarData> addPolylineBar(RebarBatch& batch, std::initializer_list<Vector3> points,
                                          float radius = 0.005f)
{
    auto bar = batch.addRebar(RebarKind::Plain);
    SingleLine line;
    for (const Vector3& p : points)
        line.addPoint(p, 0);
    bar->getShape().lines.push_back(line);
    bar->assignRadius(radius);
    return bar;
}

// A processor over the box (0, 0)-(2, 1) of a view.
void frame(DimProcessor& p)
{
    p.frameExtent = {0, 1, 2, 0};
    p.memberExtent = {0, 1, 2, 0};
}

std::vector<float> coordinates(const DimProcessor& p, int list)
{
    std::vector<float> out;
    for (const auto& item : p.outerItems[size_t(list)])
        out.push_back(item->coordinate);
    std::sort(out.begin(), out.end());
    return out;
}
constexpr int kBottom = 0, kTop = 1, kLeft = 2, kRight = 3;

TEST(BarViews, GroupKeysBeyondTheLayersNeedIncludeUnlisted)
{
    auto batch = std::make_shared<RebarBatch>();
    addPolylineBar(*batch, {{0, 0, -1}, {1, 0, -1}});
    RebarViewSource source;
    source.entries.resize(6);
    source.entries[5].batch = batch;
    const std::vector<std::string> layers{"PC-X底筋", "PC-Y底筋", "PC-加强筋"};
    struct Case {
        bool includeUnlisted;
        std::vector<std::string> blockLayers;
    };
    for (const Case& c : {Case{false, {}}, Case{true, {"PC-钢筋", "PC-钢筋"}}}) {
        test::RecordingDocument doc;
        ViewProjectionContext hiding;
        const ViewExtent extent =
            drawRebarView(Matrix4::IDENTITY, doc, Vector3(50, 60, 0), source, hiding, "PC-钢筋", layers,
                          c.includeUnlisted);
        std::vector<std::string> blockLayers;
        for (const auto* e : doc.ofKind("BEGIN")) {
            blockLayers.push_back(e->layer);
            EXPECT_EQ(e->a.x, 50);
        }
        // Key -1 (the body, empty here) and key 5, both on the default layer or not at all.
        EXPECT_EQ(blockLayers, c.blockLayers) << c.includeUnlisted;
        if (c.includeUnlisted) {
            EXPECT_NEAR(extent[2], 1000, 0.5);  // the bar's end cap at x = 1 m
        } else {
            EXPECT_TRUE(doc.entities.empty());
        }
    }
    // The key within the list takes its layer.
    source.entries[5].batch.reset();
    source.entries[1].batch = batch;
    test::RecordingDocument doc;
    ViewProjectionContext hiding;
    drawRebarView(Matrix4::IDENTITY, doc, Vector3::ZERO, source, hiding, "PC-钢筋", layers, false);
    ASSERT_EQ(doc.ofKind("BEGIN").size(), 1u);
    EXPECT_EQ(doc.ofKind("BEGIN")[0]->layer, "PC-Y底筋");
}

TEST(BarViews, SectionPointsOfPieces)
{
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        bool closed;
        std::vector<Vector3> expected;
    };
    const Case cases[] = {
        {"crossing", {{0, 0, -1}, {0, 2, 1}}, false, {{0, 1, 0}}},
        {"through a vertex: once per edge", {{0, 0, -1}, {1, 0, 0}, {2, 0, 1}}, false, {{1, 0, 0}, {1, 0, 0}}},
        {"in front only", {{0, 0, 1}, {1, 0, 2}}, false, {}},
        {"closed loop across", {{0, 0, -1}, {1, 0, -1}, {1, 0, 1}, {0, 0, 1}}, true, {{1, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SingleLine piece;
        for (const Vector3& p : c.points)
            piece.addPoint(p, 0);
        piece.closed = c.closed;
        const auto got = pieceSectionPoints(piece, Vector3::ZERO, Matrix4::IDENTITY);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_LT((got[i] - c.expected[i]).length(), 1e-5f) << c.name;
    }
    // An arc edge gives its end nearer the plane.
    SingleLine arc;
    arc.addPoint({0, 0, -0.2f}, 0);
    arc.addPoint({1, 0, 0.5f}, 2.0f);
    const auto got = pieceSectionPoints(arc, Vector3(0, 0, 0), Matrix4::IDENTITY);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Vector3(0, 0, -0.2f));
}

TEST(BarViews, SegmentEndsWithAndWithoutClipBox)
{
    const std::vector<std::pair<Vector2, Vector2>> pairs{{{0.2f, 0.2f}, {1.8f, 0.8f}}, {{0.5f, 0.9f}, {3, 0.9f}}};
    {
        DimProcessor p;
        frame(p);
        p.addSegmentEndDims(pairs, true, true);
        // Every end on the rows of its sides of the centre (1, 0.5).
        EXPECT_EQ(coordinates(p, kLeft), (std::vector<float>{0.2f, 0.9f}));
        EXPECT_EQ(coordinates(p, kRight), (std::vector<float>{0.8f, 0.9f}));
        EXPECT_EQ(coordinates(p, kTop), (std::vector<float>{0.5f, 1.8f, 3}));
        EXPECT_EQ(coordinates(p, kBottom), (std::vector<float>{0.2f}));
    }
    {
        DimProcessor p;
        frame(p);
        // The second pair has an end outside the box: skipped entirely. No left rows asked.
        p.addSegmentEndDims(pairs, false, true, Vector2(2, 1), Vector2(0, 0));
        EXPECT_TRUE(coordinates(p, kLeft).empty());
        EXPECT_EQ(coordinates(p, kRight), (std::vector<float>{0.8f}));
        EXPECT_EQ(coordinates(p, kTop), (std::vector<float>{1.8f}));
        EXPECT_EQ(coordinates(p, kBottom), (std::vector<float>{0.2f}));
    }
}

TEST(BarViews, ExtentSpanSidesAndAnchorPlates)
{
    DimProcessor p;
    frame(p);
    p.addExtentSpanDim(0, {0.3f, 0.4f}, 4, 0.01f);
    p.addExtentSpanDim(1, {0.5f, 0.4f}, 4, 0.01f);
    p.addExtentSpanDim(2, {0.3f, 0.6f}, 4, 0.01f);
    p.addExtentSpanDim(3, {0.7f, 0.4f}, 4, 0.01f);
    EXPECT_EQ(coordinates(p, kLeft), (std::vector<float>{0.4f}));
    EXPECT_EQ(coordinates(p, kTop), (std::vector<float>{0.5f}));
    EXPECT_EQ(coordinates(p, kRight), (std::vector<float>{0.6f}));
    EXPECT_EQ(coordinates(p, kBottom), (std::vector<float>{0.7f}));
    // Each item spans the frame across.
    EXPECT_EQ(p.outerItems[kLeft][0]->rangeStart, 0);
    EXPECT_EQ(p.outerItems[kLeft][0]->rangeEnd, 2);

    auto batch = std::make_shared<RebarBatch>();
    auto bar = addPolylineBar(*batch, {{0.25f, 0.5f, 0}, {1.5f, 0.5f, 0}});
    bar->editStartPlate() = std::make_shared<AnchorPlate>();
    bar->startPlate->position = Vector3(0.25f, 0.5f, 0);
    bar->editEndPlate() = std::make_shared<AnchorPlate>();
    bar->endPlate->position = Vector3(1.5f, 0.5f, 0);
    batch->setPositionPlain(Vector3(0.1f, 0, 0));
    DimProcessor q;
    frame(q);
    addAnchorPlateDims(Matrix4::IDENTITY, q, *batch, false, true, false, true, {});
    EXPECT_EQ(coordinates(q, kTop), (std::vector<float>{0.35f, 1.6f}));
    EXPECT_EQ(coordinates(q, kBottom), (std::vector<float>{0.35f, 1.6f}));
    DimProcessor clipped;
    frame(clipped);
    addAnchorPlateDims(Matrix4::IDENTITY, clipped, *batch, true, false, false, false,
                       {Vector3(0, 0, -1), Vector3(1, 1, 1)});  // the group's own space: x 0.25 only
    EXPECT_EQ(coordinates(clipped, kLeft), (std::vector<float>{0.5f}));
    EXPECT_EQ(clipped.outerItems[kLeft].size(), 1u);
}

TEST(BarViews, BarExtentsAndSectionsOnTheRows)
{
    auto batch = std::make_shared<RebarBatch>();
    addPolylineBar(*batch, {{0.2f, 0.1f, -0.5f}, {0.2f, 0.1f, 0.5f}});  // across the plane at (0.2, 0.1)
    addPolylineBar(*batch, {{0.4f, 0.3f, -1}, {1.6f, 0.7f, -1}});      // behind it
    DimProcessor sections;
    frame(sections);
    addRebarSectionDims(Matrix4::IDENTITY, sections, *batch, true, false, false, true, {}, 0, false);
    EXPECT_EQ(coordinates(sections, kLeft), (std::vector<float>{0.1f}));
    EXPECT_EQ(coordinates(sections, kBottom), (std::vector<float>{0.2f}));

    DimProcessor extents;
    frame(extents);
    addRebarBatchDims(Matrix4::IDENTITY, extents, *batch, false, true, false, false, {}, 1, false, false, 4);
    // The high end of each bar's x extent on the top row (mode 1), when the bar reaches the upper half.
    EXPECT_EQ(coordinates(extents, kTop), (std::vector<float>{1.6f}));
    DimProcessor none;
    frame(none);
    addRebarBatchDims(Matrix4::IDENTITY, none, *batch, false, false, false, false, {}, 1, false, false, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(none.outerItems[size_t(i)].empty());
}

TEST(BarViews, PieceLabelRules)
{
    const LabelLines horizontal{{{0, 1.2f}, {2, 1.2f}}, {{0, -0.3f}, {2, -0.3f}}};
    const LabelLines vertical{{{-0.4f, 0}, {-0.4f, 1}}, {{2.5f, 0}, {2.5f, 1}}};
    const std::u16string text = u"1";
    {
        // Shorter than 0.01 across: no label.
        DimProcessor p;
        EXPECT_FALSE(addRebarPieceLabel(p, {{0.5f, 0.5f, 0}, {0.505f, 0.505f, 0}}, text, 0.005f, horizontal, vertical,
                                        false, 1, 0, true));
        EXPECT_TRUE(p.lineLabels.empty());
    }
    {
        // Nearly flat (slope 0.01): the horizontal line nearest its lower edge, above or below its
        // centre; one avoid box there.
        DimProcessor p;
        ASSERT_TRUE(addRebarPieceLabel(p, {{0.2f, 0.1f, 0}, {1.2f, 0.11f, 0}}, text, 0.005f, horizontal, vertical,
                                       false, 2, 3, true));
        ASSERT_EQ(p.lineLabels.size(), 1u);
        const DimLabel& label = *p.lineLabels[0];
        EXPECT_NEAR(label.textPosition.x, 0.7f, 1e-6);
        EXPECT_NEAR(label.textPosition.y, -0.3f, 1e-6);
        EXPECT_NEAR(label.height, 2 * 0.0025f, 1e-7);
        EXPECT_EQ(label.widthFactor, 0.85f);
        EXPECT_EQ(label.style, 3);
        EXPECT_EQ(p.avoidByX.size(), 1u);
        EXPECT_NEAR(p.avoidByX[0].coordinate, 0.7f, 1e-6);
        EXPECT_NEAR(p.avoidByY[0].coordinate, -0.3f, 1e-6);
    }
    {
        // Upright: the vertical line nearest its left edge, level with its centre; with the second
        // line the nearest horizontal one as the alternative.
        DimProcessor p;
        ASSERT_TRUE(addRebarPieceLabel(p, {{1.8f, 0.1f, 0}, {1.8f, 0.9f, 0}}, text, 0.005f, horizontal, vertical, true,
                                       1, 0, true));
        const DimLabel& label = *p.lineLabels[0];
        EXPECT_NEAR(label.textPosition.x, 2.5f, 1e-6);
        EXPECT_NEAR(label.textPosition.y, 0.5f, 1e-6);
        EXPECT_EQ(label.hasAlternative, 1);
        EXPECT_NEAR(label.altPosition.x, 1.8f, 1e-6);
        EXPECT_NEAR(label.altPosition.y, -0.3f, 1e-6);
    }
    {
        // A bent piece spanning more than 0.1 both ways: four boxes along its box's edges.
        DimProcessor p;
        ASSERT_TRUE(addRebarPieceLabel(p, {{0.2f, 0.1f, 0}, {1.2f, 0.1f, 0}, {1.2f, 0.6f, 0}}, text, 0.005f, horizontal,
                                       vertical, false, 1, 0, true));
        EXPECT_EQ(p.avoidByX.size(), 4u);
        // Without boxes asked, none.
        DimProcessor q;
        addRebarPieceLabel(q, {{0.2f, 0.1f, 0}, {1.2f, 0.1f, 0}, {1.2f, 0.6f, 0}}, text, 0.005f, horizontal, vertical,
                           false, 1, 0, false);
        EXPECT_TRUE(q.avoidByX.empty());
    }
    {
        // With only vertical lines every piece goes to them.
        DimProcessor p;
        ASSERT_TRUE(addRebarPieceLabel(p, {{0.2f, 0.1f, 0}, {1.2f, 0.1f, 0}}, text, 0.005f, {}, vertical, false, 1, 0,
                                       false));
        EXPECT_NEAR(p.lineLabels[0].get()->textPosition.x, -0.4f, 1e-6);
        DimProcessor none;
        EXPECT_FALSE(addRebarPieceLabel(none, {{0.2f, 0.1f, 0}, {1.2f, 0.1f, 0}}, text, 0.005f, {}, {}, false, 1, 0,
                                        false));
    }
}

TEST(BarViews, BatchLabelsCarryTheLegendCodeAndSkipTinyPieces)
{
    auto batch = std::make_shared<RebarBatch>();
    auto bar = addPolylineBar(*batch, {{0.2f, 0.1f, 0}, {1.2f, 0.1f, 0}});
    SingleLine stub;  // a second piece of 5 mm: no label
    stub.addPoint({1.2f, 0.1f, 0}, 0);
    stub.addPoint({1.205f, 0.1f, 0}, 0);
    bar->editShape().lines.push_back(stub);
    bar->setBarClassCode(47);
    bar->editLineGroupNumbers() = {1, 2};
    const LabelLines horizontal{{{0, -0.3f}, {2, -0.3f}}};
    DimProcessor p;
    addRebarBatchLabels(Matrix4::IDENTITY, p, *batch, horizontal, {}, false, 1, 0, {}, false);
    ASSERT_EQ(p.lineLabels.size(), 1u);
    EXPECT_EQ(p.lineLabels[0]->text, rebarLegendCode(47, 1).asWStr());
    // A clip box (model space) away from every vertex: no labels.
    DimProcessor clipped;
    addRebarBatchLabels(Matrix4::IDENTITY, clipped, *batch, horizontal, {}, false, 1, 0,
                        {Vector3(5, 5, 5), Vector3(6, 6, 6)}, false);
    EXPECT_TRUE(clipped.lineLabels.empty());
}

TEST(BarViews, SectionLabelsAndPlateDiameterLeaders)
{
    auto batch = std::make_shared<RebarBatch>();
    auto bar = addPolylineBar(*batch, {{0.5f, 0.2f, -1}, {0.5f, 0.2f, 1}});
    bar->setBarClassCode(47);
    const LabelLines horizontal{{{0, -0.3f}, {2, -0.3f}}};
    const LabelLines vertical{{{-0.1f, 0}, {-0.1f, 1}}};
    DimProcessor p;
    addRebarSectionLabels(Matrix4::IDENTITY, p, *batch, horizontal, vertical, 2);
    ASSERT_EQ(p.leaderLabels.size(), 1u);
    // The horizontal line is nearer (0.5 against 0.6); the label moves 1.5 text heights away from
    // the line's middle (x 1), to the left.
    EXPECT_NEAR(p.leaderLabels[0]->textPosition.x, 0.5f - 1.5f * 0.005f, 1e-6);
    EXPECT_NEAR(p.leaderLabels[0]->textPosition.y, -0.3f, 1e-6);

    // The anchor plate at the bar's end, diameter in millimetres, 45-degree leader.
    auto plate = std::make_shared<AnchorPlate>();
    plate->type = 4;
    plate->barRadius = 0.01f;
    plate->position = Vector3(1.4f, 0.2f, 0);
    bar->editEndPlate() = plate;
    BarLabelContext context;
    context.processor = &p;
    context.horizontal = horizontal;
    context.textHeight = 0.005f;
    addAnchorPlateDiameterLabel(context, *bar);
    ASSERT_EQ(p.leaderLabels.size(), 2u);
    const DimLabel& label = *p.leaderLabels[1];
    const long mm = std::lround(double(plate->getOuterRadius()) * 2000.0);
    const std::string digits = std::to_string(mm);
    EXPECT_EQ(label.text, u"D" + std::u16string(digits.begin(), digits.end()));
    EXPECT_NEAR(label.textPosition.x, 1.4f + 0.5f, 1e-5);
    EXPECT_NEAR(label.textPosition.y, -0.3f, 1e-6);
    // The start has no plate: nothing more.
    addAnchorPlateDiameterLabel(context, *bar, true);
    EXPECT_EQ(p.leaderLabels.size(), 2u);
}

TEST(BarViews, SpanSectionMarksBothWays)
{
    struct Case {
        Vector3 p1, p2;
        const char* suffix;
        Vector3 end1, end2;
    };
    const float size = 0.01f;
    const Case cases[] = {
        {{1, 0.2f, 0}, {1, 0.8f, 0}, "_yl", {1, 0.2f - 1.2f * size, 0}, {1, 0.8f + 1.2f * size, 0}},
        {{0.2f, 1, 0}, {0.8f, 1, 0}, "_xd", {0.2f - 1.2f * size, 1, 0}, {0.8f + 1.2f * size, 1, 0}},
    };
    for (const Case& c : cases) {
        test::RecordingDocument doc;
        DimProcessor p;
        addSpanSectionMarks(Matrix4::IDENTITY, p, doc, Vector3(2, 3, 0), c.p1, c.p2, 1, size, 2.0f);
        const auto inserts = doc.ofKind("INSERT");
        ASSERT_EQ(inserts.size(), 2u) << c.suffix;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NE(inserts[i]->lineType.find(c.suffix), std::string::npos) << inserts[i]->lineType;
            EXPECT_EQ(inserts[i]->layer, "PC-符号");
            const Vector3 expected = ((i == 0 ? c.end1 : c.end2) + Vector3(2, 3, 0)) * 1000.0f;
            EXPECT_NEAR(inserts[i]->a.x, expected.x, 1e-2);
            EXPECT_NEAR(inserts[i]->a.y, expected.y, 1e-2);
        }
        EXPECT_EQ(p.avoidByX.size(), 2u);
        EXPECT_NEAR(p.avoidByX[0].halfWidth, 0.75f * size, 1e-7);
    }
}

}  // namespace
}  // namespace zel
