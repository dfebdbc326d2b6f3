// Segment sets of drawing items, the openings found from them on a region result, and the
// edge-cut marks of the region's shown outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ReferenceFixtures.h"
#include "catalogue/propertyBase.h"
#include "recognition/SegmentProcessor.h"

using namespace reftest;
using zel::SegmentProcessor;
using VORN::Vector2;

namespace {

std::vector<std::pair<Vector2, Vector2>> sorted(const SegmentProcessor& set)
{
    std::vector<std::pair<Vector2, Vector2>> out;
    for (const auto& s : set.planSegments()) {
        Vector2 a = s.a, b = s.b;
        if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
        out.push_back({a, b});
    }
    std::sort(out.begin(), out.end(), [](const auto& p, const auto& q) {
        return std::tie(p.first.x, p.first.y) < std::tie(q.first.x, q.first.y);
    });
    return out;
}

std::unique_ptr<SegmentProcessor> itemLines(const std::vector<std::shared_ptr<BaseObject>>& items)
{
    return zel::BPCSearch::buildItemLineSet(items, 0.001);
}

}  // namespace

TEST(CutOutSegmentsTest, CollinearPiecesMerge)
{
    struct Case {
        std::vector<std::vector<XZ>> lines;  // open polylines
        size_t merged;
        float length;  // of the longest merged segment
    } cases[] = {
        {{{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, 1, 2.0f},              // end to end
        {{{{0, 0}, {1.5f, 0}}, {{1, 0}, {2, 0}}}, 1, 2.0f},           // overlapping
        {{{{0, 0}, {1, 0}}, {{1.0005f, 0}, {2, 0}}}, 1, 2.0f},        // gap within 0.001
        {{{{0, 0}, {1, 0}}, {{1.01f, 0}, {2, 0}}}, 2, 1.0f},          // gap too wide
        {{{{0, 0}, {1, 0}}, {{2, 0.0005f}, {1, 0.0005f}}}, 1, 2.0f},  // reversed, offset within 0.001
        {{{{0, 0}, {1, 0}}, {{1, 0.01f}, {2, 0.01f}}}, 2, 1.0f},      // parallel, too far apart
        {{{{0, 0}, {1, 0}}, {{1, 0}, {2, 0.05f}}}, 2, 1.0012492f},    // bent by more than half a degree
        {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 3, 1.0f},                // a polyline's corners stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merged * 100 + c.lines.size());
        std::vector<std::shared_ptr<BaseObject>> items;
        for (const auto& l : c.lines) items.push_back(item(l, false));
        SegmentProcessor set;
        set.addItems(items);
        set.mergeCollinear(0.008726535f, 0.001f);
        ASSERT_EQ(set.planSegments().size(), c.merged);
        float longest = 0;
        for (const auto& s : set.planSegments()) longest = std::max(longest, s.length());
        EXPECT_NEAR(longest, c.length, 1e-4f);
    }
}

TEST(CutOutSegmentsTest, ClosedLinesGiveTheirClosingEdgeAndEndsLengthen)
{
    SegmentProcessor set;
    set.addItems({item(rect(0, 0, 2, 1))});
    ASSERT_EQ(set.planSegments().size(), 4u);
    set.extendEnds(0.001f);
    const auto s = sorted(set);
    EXPECT_NEAR(s[0].first.x, -0.001f, 1e-6f);  // the left edge, lengthened downwards
    EXPECT_NEAR(s[0].first.y, 0.0f, 1e-6f);
    for (const auto& seg : set.planSegments()) {
        const float len = (seg.b - seg.a).length();
        EXPECT_TRUE(std::abs(len - 2.002f) < 1e-5f || std::abs(len - 1.002f) < 1e-5f) << len;
    }
}

TEST(CutOutSegmentsTest, OpeningsFoundOnARegion)
{
    // The search box is the region's box grown by 0.21 (the outline grown by 0.1, then 0.11).
    struct Case {
        std::vector<XZ> opening;
        int kind;
        bool found;
    } cases[] = {
        {rect(1, 1, 1.4f, 1.4f), 5, true},
        {rect(2.8f, 1, 3.1f, 1.4f), 5, true},       // over the edge, within the grown box
        {rect(2.8f, 1, 3.3f, 1.4f), 5, false},      // reaches past the grown box: not closed in it
        {rect(2.8f, 1, 3.1f, 1.4f), 7, false},      // cable boxes only wholly inside
        {rect(1, 1, 1.2f, 1.2f), 7, true},
        {rect(2.8f, 1, 3.1f, 1.4f), 13, false},
        {rect(-0.1f, -0.1f, 3.1f, 3.1f), 5, false}, // as large as the box less 0.25: dropped
        {rect(-0.1f, 0.1f, 3.1f, 2.0f), 6, false},  // too large one way is enough
        {rect(0.1f, 0.1f, 2.9f, 2.0f), 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening[1].x * 1000 + c.kind);
        auto floor = makeFloor();
        Region region = addRegion(*floor, rect(0, 0, 3, 3));
        std::vector<std::shared_ptr<SearchResult>> out;
        floor->search->findItemsInSlab(nullptr, region.result, *itemLines({item(c.opening)}), c.kind, out, true, false,
                                       nullptr);
        ASSERT_EQ(out.size(), c.found ? 1u : 0u);
        if (!c.found) continue;
        const auto& links = c.kind == 7 ? region.result->cableBoxes
                            : c.kind == 13 ? region.result->waterStops : region.result->holes;
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].lock(), out[0]);
        EXPECT_TRUE(floor->search->results[c.kind].empty());  // the caller files them
        SingleLine outline;
        for (const auto& p : out[0]->outline()) outline.addPoint(p);
        outline.closed = true;
        const XZ lo = c.opening[0], hi = c.opening[2];
        if (c.kind == 7) {
            // Sized to its settings record ("Missed": 86 x 86 mm) about the same centre.
            ASSERT_TRUE(out[0]->cableBoxSetting);
            EXPECT_EQ(out[0]->cableBoxSetting->name, "Missed");
            const float cx = (lo.x + hi.x) / 2, cz = (lo.z + hi.z) / 2;
            expectShapelyEqual(outline, "box(" + std::to_string(cx - 0.043f) + ", " + std::to_string(cz - 0.043f) +
                                            ", " + std::to_string(cx + 0.043f) + ", " + std::to_string(cz + 0.043f) + ")");
            continue;
        }
        expectShapelyEqual(outline, "box(" + std::to_string(lo.x) + ", " + std::to_string(lo.z) + ", " +
                                        std::to_string(hi.x) + ", " + std::to_string(hi.z) + ")");
    }
}

TEST(CutOutSegmentsTest, TwoSeparateOpeningsGiveTwoResults)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 3));
    std::vector<std::shared_ptr<SearchResult>> out;
    floor->search->findItemsInSlab(nullptr, region.result,
                                   *itemLines({item(rect(0.5f, 0.5f, 0.9f, 0.9f)), item(rect(2, 2, 2.4f, 2.6f))}), 5,
                                   out, true, false, nullptr);
    EXPECT_EQ(out.size(), 2u);
}

TEST(CutOutSegmentsTest, EdgeCutMarksFollowTheShownOutline)
{
    struct Case {
        std::vector<XZ> opening;
        float offset;
        int state;
    } cases[] = {
        {rect(1, 1, 1.4f, 1.4f), 0.0f, 0},
        {rect(2.8f, 1, 3.1f, 1.4f), 0.0f, 2},    // over the outline
        {rect(2.95f, 1, 2.99f, 1.4f), 0.0f, 0},  // inside, near the edge
        {rect(2.95f, 1, 2.99f, 1.4f), 0.012f, 2},  // the shown outline moved inwards past it
    };
    for (const Case& c : cases) {
        auto region = std::make_shared<SearchResult>(4);
        for (const XZ& p : rect(0, 0, 3, 3)) region->recognisedOutline.push_back(VORN::Vector3(p.x, 0, p.z));
        auto opening = std::make_shared<SearchResult>(5);
        for (const XZ& p : c.opening) opening->recognisedOutline.push_back(VORN::Vector3(p.x, 0, p.z));
        region->holes.push_back(opening);
        region->setDisplayOffset(c.offset);
        EXPECT_EQ(opening->edgeState, c.state) << c.offset;
        region->resetDisplayOffset();
        EXPECT_EQ(region->displayOffset, 0.0f);
        EXPECT_EQ(opening->edgeState, c.opening[1].x > 3 ? 2 : 0);
    }
}

TEST(CutOutSegmentsTest, HidingTheWaterStopAndCableBoxLists)
{
    auto region = std::make_shared<SearchResult>(4);
    auto stop = std::make_shared<SearchResult>(13), box = std::make_shared<SearchResult>(7);
    region->waterStops.push_back(stop);
    region->cableBoxes.push_back(box);
    region->waterStops.push_back(std::weak_ptr<SearchResult>());  // a result that went
    region->hideAndClearWaterStops();
    EXPECT_TRUE(stop->hidden);
    EXPECT_FALSE(box->hidden);
    EXPECT_TRUE(region->waterStops.empty());
    region->hideAndClearCableBoxes();
    EXPECT_TRUE(box->hidden);
    EXPECT_TRUE(region->cableBoxes.empty());
}

TEST(CutOutSegmentsTest, RoundCableBoxDrawnAsChordsKeepsItsCorners)
{
    // A cable box drawn as a 16-sided polygon of radius 0.05 around (1, 1).
    std::vector<XZ> ring;
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 16;
        ring.push_back({1 + 0.05f * std::cos(a), 1 + 0.05f * std::sin(a)});
    }
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 3));
    std::vector<std::shared_ptr<SearchResult>> out;
    floor->search->findItemsInSlab(nullptr, region.result, *itemLines({item(ring)}), 7, out, true, false, nullptr);
    ASSERT_EQ(out.size(), 1u);
    // Every corner stays; the symbol is scaled to its record's 86 mm about its centre, measured
    // across its edges (the frame of its longest edge): every corner moves to the same radius.
    ASSERT_EQ(out[0]->outline().size(), 16u);
    const float radius = 0.05f * 0.086f / (2 * 0.05f * std::cos(3.14159265f / 16));
    for (const auto& p : out[0]->outline())
        EXPECT_NEAR(std::hypot(p.x - 1.0f, p.z - 1.0f), radius, 1e-4f);
}
