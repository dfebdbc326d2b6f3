/*
 * Checks plan bounds taken from lines and meshes, and the drawing of projected segments and curves
 * grouped by bit mask. A PlanRect is written as left, top, right, bottom. The bounds tests build
 * lines from literal points and compare the rectangles exactly. The drawing tests turn short lists
 * into a ProjectionResult, let mergeOverlappingBitMasks write into a recording document, then read
 * back the order and coordinates of its entities. Lengths come out multiplied by 1000, so a start
 * at 1 is expected at 1000.
 */
#include "layout/GeometryBounds.h"

#include <gtest/gtest.h>

#include "../dxf/RecordingDocument.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

SingleLine lineOf(const std::vector<VORN::Vector3>& points)
{
    SingleLine line;
    for (const VORN::Vector3& p : points)
        line.addPoint(p);
    return line;
}

TEST(GeometryBounds, CyclicRanges)
{
    // x = index, z = 10 x index, y = -index.
    SingleLine line = lineOf({{0, 0, 0}, {1, -1, 10}, {2, -2, 20}, {3, -3, 30}, {4, -4, 40}});
    // A range begins at first and stops before last, wrapping at the end of the ring; equal ends
    // take the whole ring. For {3, 1} the walk meets x = 3, 4, 0 and z = 30, 40, 0, which gives
    // {0, 40, 4, 0}.
    struct Case {
        int first, last;
        PlanRect expected;
    };
    const Case cases[] = {
        {3, 1, {0, 40, 4, 0}},    // vertices 3, 4, 0
        {2, 2, {0, 40, 4, 0}},    // whole ring
        {-1, -1, {0, 40, 4, 0}},
        {1, 3, {1, 20, 2, 10}},   // vertices 1, 2
        {6, 8, {1, 20, 2, 10}},   // modulo the count
        {4, 0, {4, 40, 4, 40}},   // vertex 4 only
        {-5, 2, {0, 10, 1, 0}},   // negative first means 0
        {3, -2, {3, 40, 4, 30}},  // negative last means the count
    };
    for (const Case& c : cases)
        EXPECT_EQ(boundsOfPointRangeXZ(line, c.first, c.last), c.expected) << c.first << "," << c.last;
    EXPECT_EQ(boundsOfPointsXZ(line, true), (PlanRect{0, 40, 4, 0}));
    // With false the vertical axis is y instead of z: y runs from 0 down to -4, so the top is 0
    // and the bottom -4.
    EXPECT_EQ(boundsOfPointsXZ(line, false), (PlanRect{0, 0, 4, -4}));
}

TEST(GeometryBounds, EmptyInputKeepsTheStartValues)
{
    SingleLine empty;
    // Left and bottom start at the largest float, top and right at the lowest, so a first point
    // would replace all four. Without points the rectangle stays inside out.
    const PlanRect start{3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 3.4028235e38f};
    EXPECT_EQ(boundsOfPointsXZ(empty, true), start);
    EXPECT_EQ(boundsOfPointRangeXZ(empty, 2, 1), start);
    MultiLine none;
    EXPECT_EQ(boundsOfMeshPartsXZ(none), start);
}

TEST(GeometryBounds, MeshPartsCountEveryKind)
{
    MultiLine m;
    m.addLine(lineOf({{0, 0, 0}, {1, 0, 1}}));
    // Only this line reaches x = -5 and z = 9; if kind 1 were left out, the bounds would be {0, 1,
    // 1, 0}.
    SingleLine hole = lineOf({{-5, 0, 2}, {-4, 0, 9}});
    hole.kind = 1;
    m.addLine(hole);
    EXPECT_EQ(boundsOfMeshPartsXZ(m), (PlanRect{-5, 9, 1, 0}));
}

// mask, start x and y, end x and y
struct Segment2D {
    uint64_t mask;
    float startX, startY, endX, endY;
};

ProjectionResult segments(std::vector<Segment2D> list, std::shared_ptr<SectionData> extras = nullptr)
{
    // Two neighbouring points with the same mask make one segment, so the pairs must stay together
    // and in order.
    auto points = std::make_shared<std::vector<TaggedPoint>>();
    for (const Segment2D& s : list) {
        points->push_back({s.mask, {s.startX, s.startY}});
        points->push_back({s.mask, {s.endX, s.endY}});
    }
    return {points, std::move(extras)};
}

std::string shape(const test::RecordingDocument& doc)
{
    std::string s;
    for (const auto& e : doc.entities)
        s += e.kind + " ";
    return s;
}

TEST(MergeOverlappingBitMasks, OneBlockPerGroup)
{
    test::RecordingDocument doc;
    doc.blockSwitch = true;
    DrawingExtent extent = mergeOverlappingBitMasks(
        segments({{1, 1, 2, 3, 4}, {2, 0, 0, 1, 1}, {1, 5, 6, 7, 8}}), doc, "PC-梁", "CONTINUOUS");
    EXPECT_EQ(shape(doc), "BEGIN LINE LINE END BEGIN LINE END ");
    // The first block sits at the first segment's start; its lines are relative to it.
    const auto& begin = doc.entities[0];
    EXPECT_EQ(begin.a, DRW_Coord(1000, 2000, 0));
    EXPECT_TRUE(begin.insert);
    EXPECT_EQ(begin.layer, "PC-梁");
    EXPECT_EQ(doc.entities[1].a, DRW_Coord(0, 0, 0));
    EXPECT_EQ(doc.entities[1].b, DRW_Coord(2000, 2000, 0));
    // The third segment starts at (5, 6); less the block's base (1, 2) and times 1000 that is
    // (4000, 4000). The extent below stays absolute, so its far corner is (7000, 8000).
    EXPECT_EQ(doc.entities[2].a, DRW_Coord(4000, 4000, 0));
    EXPECT_EQ(doc.entities[2].colour, 256);
    EXPECT_EQ(doc.entities[2].lineType, "CONTINUOUS");
    EXPECT_EQ(extent, (DrawingExtent{0, 0, 7000, 8000}));
}

TEST(MergeOverlappingBitMasks, OverlappingMaskJoinsTheEarlierGroup)
{
    test::RecordingDocument doc;
    doc.blockSwitch = true;
    // 3 and 6 have bit value 2 in common, so one block holds both lines.
    mergeOverlappingBitMasks(segments({{3, 0, 0, 1, 0}, {6, 0, 1, 1, 1}}), doc, "L", "CONTINUOUS");
    EXPECT_EQ(shape(doc), "BEGIN LINE LINE END ");
}

TEST(MergeOverlappingBitMasks, SharedEntityDrawnInBothGroupsAndZeroMaskIgnored)
{
    test::RecordingDocument doc;
    doc.blockSwitch = false;
    // Groups 1 and 4 (ascending); 5 joins neither list but is drawn with both; 0 writes nothing.
    mergeOverlappingBitMasks(segments({{4, 0, 0, 1, 0}, {1, 0, 0, 2, 0}, {5, 0, 0, 3, 0}, {0, 9, 9, 9, 9}}), doc,
                             "L", "CONTINUOUS");
    // Three segments with a mask give four lines, because the one with mask 5 is written twice;
    // with the block switch off there is no BEGIN or END.
    EXPECT_EQ(shape(doc), "LINE LINE LINE LINE ");
    EXPECT_EQ(doc.entities[0].b.x, 2000);  // group 1 first
    EXPECT_EQ(doc.entities[1].b.x, 3000);
    EXPECT_EQ(doc.entities[2].b.x, 1000);  // then group 4
    EXPECT_EQ(doc.entities[3].b.x, 3000);
}

TEST(MergeOverlappingBitMasks, CurvesAndTheirExtent)
{
    auto extras = std::make_shared<SectionData>();
    // All four curves carry mask 8 and so share one block. The line is added last but is drawn
    // first and supplies the block's base point.
    extras->arcs.push_back({{1, 2, 3}, VORN::Vector3::UNIT_Z, 0.5f, 0.25f, 1.5f, 8, 0});
    extras->circles.push_back({{1, 1, 1}, 0.1f, {0, 0}, 8});
    extras->ellipses.push_back({{2, 2, 2}, {0.5f, 0, 0}, 0.5f, 1.0f, 2.0f, 0, 8});
    extras->lines.push_back({{1, 2, 3}, {2, 3, 4}, 8});
    test::RecordingDocument doc;
    doc.blockSwitch = true;
    DrawingExtent extent = mergeOverlappingBitMasks(segments({}, extras), doc, "L", "DASHDOT2");
    EXPECT_EQ(extent, DrawingExtent{});  // the extent counts 2D segments only
    EXPECT_EQ(shape(doc), "BEGIN LINE ARC CIRCLE ELLIPSE END ");
    EXPECT_EQ(doc.entities[0].a, DRW_Coord(1000, 2000, 3000));  // the 3D segment comes first
    EXPECT_EQ(doc.entities[2].a, DRW_Coord(0, 0, 0));
    EXPECT_EQ(doc.entities[2].radius, 500);
    EXPECT_EQ(doc.entities[2].startAngle, 0.25);
    // Centre (1, 1, 1) less the base (1, 2, 3) is (0, -1, -2), then times 1000. Radii are scaled
    // too, while angles and ellipse parameters pass through unchanged.
    EXPECT_EQ(doc.entities[3].a, DRW_Coord(0, -1000, -2000));
    const auto& ellipse = doc.entities[4];
    EXPECT_EQ(ellipse.a, DRW_Coord(1000, 0, -1000));
    EXPECT_EQ(ellipse.b, DRW_Coord(500, 0, 0));  // the axis is not shifted
    EXPECT_EQ(ellipse.ellipse->staparam, 1.0);
    EXPECT_EQ(ellipse.ellipse->endparam, 2.0);
    EXPECT_EQ(ellipse.lineType, "DASHDOT2");
}

}  // namespace
}  // namespace zel
