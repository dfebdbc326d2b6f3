// MultiLine: building lines point by point, removal, areas with holes, joins, marks, mirroring,
// listener notifications and the sorted index sets.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LineHelpers.h"
#include "geometry/DiryRenderDataListener.h"
#include "geometry/MultiLine.h"

namespace zel {
namespace {

using VORN::Vector3;
using test::rectangle;

// Counts the notifications, so a test can tell whether an operation reports once, once per item or
// not at all.
struct CountingListener : DiryRenderDataListener {
    int calls = 0;
    void markRenderDataDirty() override { ++calls; }
};

// Two points and one edge. Edge data such as arcValue sits on the vertex where the edge ends, so
// vertices[1] carries it here.
SingleLine segment(Vector3 a, Vector3 b)
{
    SingleLine line;
    line.addPoint(a);
    line.addPoint(b);
    return line;
}

TEST(MultiLine, AddPointStartsLinesAndCloseEndsThem)
{
    MultiLine shape;
    CountingListener listener;
    shape.addListener(&listener);
    shape.addPoint({0, 0, 0});
    shape.addPoint({1, 0, 0});
    EXPECT_EQ(shape.lines.size(), 1u);
    EXPECT_EQ(shape.currentLine, 0);
    shape.closeCurrentLine(true);
    EXPECT_TRUE(shape.lines[0].closed);
    // -1 means that no line is being drawn, which makes the next addPoint start a new one.
    EXPECT_EQ(shape.currentLine, -1);
    shape.addPoint({5, 0, 5});
    EXPECT_EQ(shape.lines.size(), 2u);
    EXPECT_EQ(shape.currentLine, 1);
    // Three points and one close give four notifications.
    EXPECT_EQ(listener.calls, 4);
    shape.removeListener(&listener);
    shape.clear();
    // The count stays at 4, since the listener was removed before clear.
    EXPECT_EQ(listener.calls, 4);
}

TEST(MultiLine, RemoveLinesKeepsLineZeroAndNotifiesPerIndex)
{
    MultiLine shape;
    for (int i = 0; i < 3; ++i)
        shape.addLine(segment({float(i), 0, 0}, {float(i), 0, 1}));
    CountingListener listener;
    shape.addListener(&listener);
    shape.removeLines({0, 2, 2, 7});
    ASSERT_EQ(shape.lines.size(), 2u);
    EXPECT_EQ(shape.lines[1].vertices[0].x, 1.0f);
    // The count follows the indices passed in, not the lines removed: four notifications for a
    // single removal.
    EXPECT_EQ(listener.calls, 4);
}

TEST(MultiLine, AreaSubtractsHolesAndOptionallyOnlyLargeOnes)
{
    MultiLine shape;
    shape.addLine(rectangle(0, 0, 2, 2));
    // This hole is below 0.3 in both directions and counts as small, with an area of 0.04. The
    // next one is 0.5 long and counts as large although it is just 0.1 wide, with an area of 0.05.
    shape.addLine(rectangle(0.2f, 0.2f, 0.2f, 0.2f));
    shape.addLine(rectangle(1, 1, 0.5f, 0.1f));
    // The first flag asks for the outline alone, the second leaves small holes out of the
    // subtraction.
    EXPECT_NEAR(shape.getArea(true, false), 4.0f, 1e-5f);
    EXPECT_NEAR(shape.getArea(false, false), 4.0f - 0.04f - 0.05f, 1e-5f);
    EXPECT_NEAR(shape.getArea(false, true), 4.0f - 0.05f, 1e-5f);
    EXPECT_EQ(MultiLine().getArea(false, false), 0.0f);
}

// The three areas at once equal the separate getArea calls bit for bit: random outlines of a few
// loops, some holes narrower than 0.3 in both directions, some corners rounded, some loops open.
TEST(MultiLine, AreasAtOnceEqualTheSeparateCalls)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial) {
        MultiLine shape;
        const int loops = int(random() % 5);
        for (int k = 0; k < loops; ++k) {
            // The first loop is a large outline. The others get sides from about 0.015 to 0.72, on
            // both sides of the 0.3 limit.
            const float size = k == 0 ? 1.0f + 5.0f * unit(random) : 0.05f + 0.5f * unit(random);
            SingleLine line = rectangle(3.0f * unit(random), 3.0f * unit(random), size * (0.3f + unit(random)),
                                        size * (0.3f + unit(random)));
            if (random() % 4 == 0)
                line.vertices[random() % line.vertices.size()].arcValue = 0.02f + 0.05f * unit(random);
            if (random() % 8 == 0)
                line.closed = false;
            shape.addLine(line);
        }
        // Copied before getAreas runs, so the separate calls start from the same untouched shape.
        MultiLine copy = shape;
        const MultiLine::Areas areas = shape.getAreas();
        SCOPED_TRACE(trial);
        EXPECT_EQ(areas.outer, copy.getArea(true, false));
        // With the outline alone the second flag has no effect.
        EXPECT_EQ(areas.outer, copy.getArea(true, true));
        EXPECT_EQ(areas.net, copy.getArea(false, false));
        EXPECT_EQ(areas.netLarge, copy.getArea(false, true));
    }
}

TEST(MultiLine, BoundsCoverKindZeroLines)
{
    MultiLine shape;
    Vector3 max, min;
    shape.getBounds(max, min);
    // Without lines the box comes back inverted, the maximum at -FLT_MAX and the minimum at
    // FLT_MAX. A caller has to expect this before computing a size from it.
    EXPECT_EQ(max.x, -FLT_MAX);
    EXPECT_EQ(min.x, FLT_MAX);
    shape.addLine(rectangle(0, 0, 2, 2));
    SingleLine marker = segment({-5, 0, 0}, {9, 0, 0});
    // The marker runs from x = -5 to 9 and would widen the box if its kind were not skipped.
    marker.kind = 4;
    shape.addLine(marker);
    shape.getBounds(max, min);
    EXPECT_EQ(max, Vector3(2, 0, 2));
    EXPECT_EQ(min, Vector3(0, 0, 0));
}

TEST(MultiLine, JoinLinesReversesToMatchEnds)
{
    MultiLine shape;
    shape.addLine(segment({0, 0, 0}, {1, 0, 0}));
    // Both lines end near (1, 0, 0), 0.00002 apart, so the second has to be reversed to continue
    // the first. The joint becomes one point, leaving x = 0, 1, 2.
    shape.addLine(segment({2, 0, 0}, {1, 0, 0.00002f}));
    shape.joinLines();
    ASSERT_EQ(shape.lines.size(), 1u);
    ASSERT_EQ(shape.lines[0].vertices.size(), 3u);
    EXPECT_EQ(shape.lines[0].vertices[2].x, 2.0f);

    MultiLine apart;
    apart.addLine(segment({0, 0, 0}, {1, 0, 0}));
    // A gap of 0.001 is too wide to be joined.
    apart.addLine(segment({1.001f, 0, 0}, {2, 0, 0}));
    apart.joinLines();
    EXPECT_EQ(apart.lines.size(), 2u);

    // a line ending where the first begins goes in front
    MultiLine front;
    front.addLine(segment({0, 0, 0}, {1, 0, 0}));
    front.addLine(segment({-1, 0, 0}, {0, 0, 0}));
    front.joinLines();
    ASSERT_EQ(front.lines.size(), 1u);
    EXPECT_EQ(front.lines[0].vertices.front().x, -1.0f);
    EXPECT_EQ(front.lines[0].vertices.size(), 3u);
}

TEST(MultiLine, SetLineMarks)
{
    MultiLine shape;
    for (int i = 0; i < 4; ++i)
        shape.addLine(segment({float(i), 0, 0}, {float(i), 0, 1}));
    CountingListener listener;
    shape.addListener(&listener);
    // The order of the indices does not matter, and 9, which names no line, is passed over without
    // failing the call.
    EXPECT_TRUE(shape.setLineMarks({2, 1, 9}, 0x800));
    EXPECT_TRUE(shape.lines[1].displayFlags & 0x800);
    EXPECT_TRUE(shape.lines[2].displayFlags & 0x800);
    EXPECT_FALSE(shape.lines[0].displayFlags & 0x800);
    EXPECT_TRUE(shape.setLineMarks({3}, 0x800));
    EXPECT_FALSE(shape.lines[1].displayFlags & 0x800);
    EXPECT_FALSE(shape.setLineMarks({3}, 0x800));
    // The repeated call changed nothing, returned false and sent no notification, so two remain.
    EXPECT_EQ(listener.calls, 2);
}

TEST(MultiLine, MirrorKeepsEdgeDataWithItsEdge)
{
    SingleLine line;
    line.addPoint({0, 0, 1});
    line.addPoint({1, 0, 1}, 0.5f);
    line.addPoint({1, 0, 2});
    line.vertices[1].edgeFlags = 256;
    line.vertices[2].edgeValue = 0.25f;
    line.kind = 3;
    line.centre = {0, 0, 4};
    SingleLineList lines{line, segment({0, 0, 0}, {0, 0, 1})};
    // With both flags set, z is negated, the points of each line run backwards and the lines
    // themselves swap places, which is why the first line is read from lines[1].
    mirrorLines(lines, true, true);
    const SingleLine& m = lines[1];
    ASSERT_EQ(m.vertices.size(), 3u);
    // The old last point (1, 0, 2) is now the first, with its z negated.
    EXPECT_EQ(m.vertices[0].position(), Vector3(1, 0, -2));
    EXPECT_EQ(m.vertices[2].position(), Vector3(0, 0, -1));
    // edge 0->1 (arc 0.5, flags 256) is now edge 1->2, ending at vertex 2
    EXPECT_FLOAT_EQ(m.vertices[2].arcValue, 0.5f);
    EXPECT_EQ(m.vertices[2].edgeFlags, 256);
    // The old edge from 1 to 2 kept its value on vertex 2. It now runs from 0 to 1, so the value
    // belongs on vertex 1; moving it along with its point would have put it on vertex 0.
    EXPECT_FLOAT_EQ(m.vertices[1].edgeValue, 0.25f);
    EXPECT_FLOAT_EQ(m.vertices[0].edgeValue, 0.0f);
    EXPECT_EQ(m.centre.z, -4.0f);
    // The other segment ran from z = 0 to 1, so reversed and mirrored it begins at -1.
    EXPECT_EQ(lines[0].vertices[0].z, -1.0f);
}

TEST(MultiLine, UpdateArcSegmentCounts)
{
    MultiLine shape;
    SingleLine line = segment({0, 0, 0}, {1, 0, 0});
    line.vertices[1].arcValue = 0.05f;
    shape.addLine(line);
    CountingListener listener;
    shape.addListener(&listener);
    EXPECT_TRUE(shape.updateArcSegmentCounts(1));
    EXPECT_EQ(shape.lines[0].vertices[1].segmentsPerCircle, 16);
    EXPECT_EQ(shape.lines[0].vertices[0].segmentsPerCircle, 24);
    // The counts already fit, so the second call reports no change and does not notify.
    EXPECT_FALSE(shape.updateArcSegmentCounts(1));
    EXPECT_EQ(listener.calls, 1);
}

TEST(MultiLine, CopySharesBuffersAndAssignCopiesLinesAndLabels)
{
    MultiLine shape;
    shape.addLine(rectangle(0, 0, 1, 1));
    shape.setLabel(2, "x");
    shape.editBuffers().linePoints = std::make_shared<VORN::FastArray<Vector3>>();
    CountingListener listener;
    shape.addListener(&listener);
    MultiLine copy(shape);
    // The copy constructor shares the buffer by pointer and takes the listeners along, whereas
    // assign below leaves both behind and takes just lines and labels.
    EXPECT_EQ(copy.buffers().linePoints, shape.buffers().linePoints);
    EXPECT_EQ(copy.listeners.size(), 1u);
    MultiLine other;
    other.assign(shape);
    EXPECT_EQ(other.lines.size(), 1u);
    EXPECT_EQ(other.label(2), "x");
    EXPECT_FALSE(other.buffers().linePoints);
    EXPECT_TRUE(other.listeners.empty());
}

// The labels and render buffers as plain fields of the shape, copied as the shape copies them:
// the copy takes all of them, an assignment the labels only.
struct PlainShapeFields {
    // Counted from 0 here, while the shape counts its labels from 1.
    std::string labels[4];
    std::shared_ptr<VORN::FastArray<Vector3>> linePoints;
    std::shared_ptr<VORN::FastArray<int32_t>> lineIndices;
    std::shared_ptr<VORN::FastArray<Vector3>> fillPoints;
    std::vector<MultiLine::LineStart> lineStarts;
    std::vector<int32_t> lineIndexStarts;

    void assignFrom(const PlainShapeFields& other)
    {
        for (int k = 0; k < 4; ++k)
            labels[k] = other.labels[k];
    }
};

void expectSameFields(const MultiLine& shape, const PlainShapeFields& plain, int step)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(shape.label(k + 1), plain.labels[k]) << "label " << k + 1 << " step " << step;
    const MultiLine::RenderBuffers& b = shape.buffers();
    // Pointers are compared, not contents, so a buffer that was duplicated instead of shared would
    // fail.
    EXPECT_EQ(b.linePoints, plain.linePoints) << step;
    EXPECT_EQ(b.lineIndices, plain.lineIndices) << step;
    EXPECT_EQ(b.fillPoints, plain.fillPoints) << step;
    EXPECT_EQ(std::vector<MultiLine::LineStart>(b.lineStarts.begin(), b.lineStarts.end()), plain.lineStarts) << step;
    EXPECT_EQ(std::vector<int32_t>(b.lineIndexStarts.begin(), b.lineIndexStarts.end()), plain.lineIndexStarts)
        << step;
}

TEST(MultiLine, LabelsAndBuffersFollowCopiesAndAssignmentsAsPlainFields)
{
    std::mt19937 random(20270101);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // Each step is applied to a shape and to its plain counterpart, which states what the shape
    // has to hold afterwards.
    std::vector<MultiLine> shapes(4);
    std::vector<PlainShapeFields> plain(4);
    for (int step = 0; step < 4000; ++step) {
        const int i = pick(4), j = pick(4);
        switch (pick(7)) {
        case 0: {  // a label set (empty texts included)
            const int which = pick(4) + 1;
            const std::string text = pick(3) == 0 ? std::string() : std::string(size_t(pick(20) + 1), char('a' + pick(26)));
            shapes[size_t(i)].setLabel(which, text);
            plain[size_t(i)].labels[which - 1] = text;
            break;
        }
        case 1: {  // a label edited in place
            const int which = pick(4) + 1;
            shapes[size_t(i)].editLabel(which) += 'q';
            plain[size_t(i)].labels[which - 1] += 'q';
            break;
        }
        case 2: {  // line buffers built
            auto points = std::make_shared<VORN::FastArray<Vector3>>();
            auto indices = std::make_shared<VORN::FastArray<int32_t>>();
            const int n = pick(4);
            MultiLine::RenderBuffers& b = shapes[size_t(i)].editBuffers();
            // The same pointer goes into both, so the later comparison by identity holds.
            b.linePoints = plain[size_t(i)].linePoints = points;
            b.lineIndices = plain[size_t(i)].lineIndices = indices;
            b.lineStarts.clear();
            b.lineIndexStarts.clear();
            plain[size_t(i)].lineStarts.clear();
            plain[size_t(i)].lineIndexStarts.clear();
            for (int k = 0; k < n; ++k) {
                const MultiLine::LineStart start{pick(50), 256 + pick(3)};
                b.lineStarts.push_back(start);
                plain[size_t(i)].lineStarts.push_back(start);
                b.lineIndexStarts.push_back(k * 2);
                plain[size_t(i)].lineIndexStarts.push_back(k * 2);
            }
            break;
        }
        case 3: {  // fill buffers built
            auto points = std::make_shared<VORN::FastArray<Vector3>>();
            shapes[size_t(i)].editBuffers().fillPoints = plain[size_t(i)].fillPoints = points;
            break;
        }
        case 4:  // a copy made
            // The temporary shares the buffers of shape j, but assigning from it hands over the
            // labels only; shape i keeps the buffers it had.
            shapes[size_t(i)] = MultiLine(shapes[size_t(j)]);  // assignment from a copy: the labels
            plain[size_t(i)].assignFrom(plain[size_t(j)]);
            break;
        case 5: {  // a copy kept
            MultiLine copy(shapes[size_t(j)]);
            // Copy construction takes buffers and labels alike, so the plain fields are copied as
            // a whole.
            PlainShapeFields copied = plain[size_t(j)];
            expectSameFields(copy, copied, step);
            break;
        }
        default:  // an assignment
            shapes[size_t(i)].assign(shapes[size_t(j)]);
            // Assigning a shape to itself must leave its labels as they are, so the plain fields
            // need no step.
            if (i != j)
                plain[size_t(i)].assignFrom(plain[size_t(j)]);
            break;
        }
        // All four are checked after each step, because an edit to one shape must not show in
        // another that shares data with it.
        for (int k = 0; k < 4; ++k)
            expectSameFields(shapes[size_t(k)], plain[size_t(k)], step);
        // Stops at the first wrong step; the later ones would mostly repeat the same difference.
        if (HasFailure())
            return;
    }
}

TEST(MultiLine, ReadingNamesOutOfRangePicksTheFirstLabel)
{
    MultiLine shape;
    EXPECT_FALSE(shape.hasLabels());
    shape.setLabel(1, "");
    EXPECT_FALSE(shape.hasLabels()) << "an empty text on a shape without labels makes none";
    // Writing to 0 lands in the first label, just as reading 5 below returns it, and label 2 stays
    // empty.
    shape.setLabel(0, "zero");
    EXPECT_EQ(shape.label(1), "zero");
    EXPECT_EQ(shape.label(5), "zero");
    EXPECT_TRUE(shape.label(2).empty());
}

TEST(MultiLine, GrowingTheListKeepsMarksAndCaches)
{
    MultiLine shape;
    SingleLine arc = rectangle(0, 0, 2, 2);
    for (auto& v : arc.vertices)
        v.arcValue = -1;
    shape.addLine(arc);
    shape.lines[0].buildArcCaches();
    EXPECT_TRUE(shape.setLineMarks({0}, 0x800));
    for (int i = 0; i < 40; ++i)
        shape.addLine(rectangle(float(i), 0, 1, 1));
    EXPECT_TRUE(shape.lines[0].displayFlags & 0x800);
    // Still not stale, so the caches came along and were not just marked for rebuilding.
    EXPECT_FALSE(shape.lines[0].cacheStale.load());
    EXPECT_EQ(shape.lines[0].getArcPoints(1, 24).size(), 11u);
}

TEST(MultiLine, IndexSets)
{
    // The set starts unsorted, and adding returns it sorted and without repeats: 5, 1 and 3, 1, 3
    // give 1, 3, 5.
    std::vector<int32_t> set{5, 1};
    EXPECT_TRUE(addIndices(set, {3, 1, 3}));
    EXPECT_EQ(set, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_FALSE(addIndices(set, {5}));
    // One index that was present is enough for true; the missing 9 is ignored.
    EXPECT_TRUE(removeIndices(set, {5, 9, 1}));
    EXPECT_EQ(set, (std::vector<int32_t>{3}));
    EXPECT_FALSE(removeIndices(set, {4}));
}

}  // namespace
}  // namespace zel
