// The beam search along a pair, the slab region search and the contents of a slab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <memory>
#include <vector>

#include "RunFixtures.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

using namespace runtest;
using zel::BPCSearch;
using zel::PairCenterLine_DoublePrecission;
using zel::Point2d;

namespace {

// A pair along x from (x0, y) of the length, 0.3 wide.
PairCenterLine_DoublePrecission pairAlongX(double x0, double y, double length, double width = 0.3)
{
    PairCenterLine_DoublePrecission p;
    p.start = {x0, y};
    p.setDirection({1, 0});
    p.length = length;
    p.width = width;
    return p;
}

}  // namespace

// Merged pairs and pairs lying within unlocked components give no beam; locked components do
// not count, and one probe outside is enough.
TEST(BeamSearch, WhenAPairBecomesABeam)
{
    BPCSearch search;
    auto pair = pairAlongX(0, 0, 4);
    BPCSearch::PairEntry entry{nullptr, nullptr};

    PairCenterLine_DoublePrecission other = pairAlongX(0, 0, 8);
    pair.mergedInto = &other;
    search.searchBeamAlongPair(nullptr, &pair, entry);
    EXPECT_EQ(entry.first, nullptr);
    pair.mergedInto = nullptr;

    auto slab = boxResult(zel::kResultSlab, -1, -1, 5, 1);
    search.list(5).push_back(slab);
    search.searchBeamAlongPair(nullptr, &pair, entry);
    EXPECT_EQ(entry.first, nullptr) << "all four probes inside a slab";

    slab->locked = true;
    search.searchBeamAlongPair(nullptr, &pair, entry);
    ASSERT_EQ(entry.first, &pair) << "a locked slab is no container";
    slab->locked = false;

    slab->recognisedOutline[1].x = 3.0f;  // the far probes lie outside now
    slab->recognisedOutline[2].x = 3.0f;
    entry = {nullptr, nullptr};
    search.searchBeamAlongPair(nullptr, &pair, entry);
    ASSERT_EQ(entry.first, &pair);
    const auto& beam = *entry.second;
    EXPECT_EQ(beam.kind, zel::kResultBeam);
    // No supports: the face is not closed, so the pulled-in rectangle is the outline.
    ASSERT_EQ(beam.recognisedOutline.size(), 4u);
    EXPECT_NEAR(outlineArea(beam.recognisedOutline), 3.98 * 0.3, 1e-5);
    ASSERT_EQ(beam.centreLine.size(), 2u);
    EXPECT_NEAR(beam.centreLine[0].x, 3.99f, 1e-5f);  // the far end first
    EXPECT_NEAR(beam.centreLine[1].x, 0.01f, 1e-5f);
}

// A beam between two columns ends at the (lengthened) column edges.
TEST(BeamSearch, BeamEndsAtColumnOutlines)
{
    BPCSearch search;
    auto left = boxResult(zel::kResultColumn, -0.5, -0.25, 0, 0.25);
    auto right = boxResult(zel::kResultColumn, 4, -0.25, 4.5, 0.25);
    auto pair = pairAlongX(-0.2, 0, 4.4);  // runs into both columns
    pair.startOutline = left.get();
    pair.endOutline = right.get();
    BPCSearch::PairEntry entry{nullptr, nullptr};
    search.searchBeamAlongPair(nullptr, &pair, entry);
    ASSERT_TRUE(entry.second);
    const auto box = outlineBox(entry.second->recognisedOutline);
    EXPECT_NEAR(box.minX, 0.0f, 1e-5f);
    EXPECT_NEAR(box.maxX, 4.0f, 1e-5f);
    EXPECT_NEAR(outlineArea(entry.second->recognisedOutline), 4 * 0.3, 1e-5);
}

// Slabs between beam pairs: one room found once by many probes; strips under 0.3 go, also
// those of earlier searches, but a locked slab stays whatever its size.
TEST(SlabSearch, RoomsStripsAndLockedSlabs)
{
    PlanDrawing d;
    BPCSearch search(nullptr, &d.drawing);
    std::vector<PairCenterLine_DoublePrecission> pairs;
    // A 4 x 3 room of beams, their ends meeting at the corners (drawn as overlapping pairs).
    pairs.push_back(pairAlongX(-0.15, 0, 4.3));
    pairs.push_back(pairAlongX(-0.15, 3, 4.3));
    PairCenterLine_DoublePrecission up;
    up.start = {0, -0.15};
    up.setDirection({0, 1});
    up.length = 3.3;
    up.width = 0.3;
    pairs.push_back(up);
    up.start = {4, -0.15};
    pairs.push_back(up);
    // Two beams 0.2 apart make a strip.
    pairs.push_back(pairAlongX(0, 5, 4));
    pairs.push_back(pairAlongX(0, 5.5, 4));
    for (auto& p : pairs)
        search.pairResults.push_back({&p, nullptr});
    auto earlierStrip = boxResult(zel::kResultSlab, 10, 0, 10.2, 3);
    auto lockedStrip = boxResult(zel::kResultSlab, 12, 0, 12.2, 3);
    lockedStrip->locked = true;
    search.list(5) = {earlierStrip, lockedStrip};
    search.searchSlabs(nullptr);
    ASSERT_EQ(search.list(5).size(), 2u);
    EXPECT_EQ(search.list(5)[0], lockedStrip);
    EXPECT_NEAR(outlineArea(search.list(5)[1]->recognisedOutline), 3.7 * 2.7, 1e-4);

    // No pairs and no kept beams: nothing is probed.
    BPCSearch empty(nullptr, &d.drawing);
    empty.searchSlabs(nullptr);
    EXPECT_TRUE(empty.list(5).empty());
}

// Kept (locked) beams bound slabs by their two long edges only.
TEST(SlabSearch, KeptBeamsBoundByTheirLongEdges)
{
    BPCSearch search;
    for (double y : {0.0, 3.0}) {
        auto beam = boxResult(zel::kResultBeam, 0, y - 0.15, 4, y + 0.15);
        beam->locked = true;
        search.list(4).push_back(beam);
    }
    for (double x : {0.0, 4.0}) {
        auto wall = boxResult(zel::kResultWall, x - 0.1, 0.15, x + 0.1, 2.85);
        search.list(2).push_back(wall);
    }
    search.searchSlabs(nullptr);
    ASSERT_EQ(search.list(5).size(), 1u);
    EXPECT_NEAR(outlineArea(search.list(5)[0]->recognisedOutline), 3.8 * 2.7, 1e-3);
}

// Items in a slab: holes inside or over the edge, cable boxes and water stops only wholly inside,
// sized to their records; the records are looked up by the stage step, not by the task.
TEST(SlabContents, ItemsAndTheirSettings)
{
    auto slab = boxResult(zel::kResultSlab, 0, 0, 4, 3);
    PlanDrawing d;
    d.rect(kHoles, 1, 1, 1.5, 1.4);
    d.rect(kHoles, 3.8, 1, 4.15, 1.4);  // over the edge, within the search box
    d.rect(kHoles, 6, 1, 6.4, 1.4);    // outside
    auto symbol = d.polyline(kCableBoxes, {{2.0, 2.0}, {2.2, 2.0}, {2.2, 2.1}, {2.0, 2.1}}, true);
    auto record = zel::getOrCreateCableBoxProperty("XH-150x80");
    record->width = 150;
    record->length = 80;
    symbol->outline->cableBox = record;
    d.rect(kCableBoxes, 3.9, 0.5, 4.1, 0.6);  // crossing the slab edge
    d.rect(kWaterStops, 3, 1, 3.2, 1.2);
    BPCSearch search;
    auto holeLines = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kHoles), 0.001);
    auto boxLines = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kCableBoxes), 0.001);
    auto stopLines = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kWaterStops), 0.001);
    auto none = BPCSearch::buildItemLineSet({}, 0.001);
    BPCSearch::ResultList holes, kept, boxes, stops, items;
    std::vector<BPCSearch::PendingItemSetting> pending;
    search.searchSlabContents(nullptr, slab, *holeLines, *none, *boxLines, *stopLines, *none, holes, kept, boxes,
                              stops, items, &pending);
    EXPECT_EQ(holes.size(), 2u);
    EXPECT_EQ(slab->holes.size(), 2u);
    EXPECT_TRUE(kept.empty());
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(stops.size(), 1u);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_FALSE(boxes[0]->cableBoxSetting) << "no record is touched by the task";
    EXPECT_TRUE(pending[0].named);
    EXPECT_EQ(pending[0].name, "XH-150x80");
    EXPECT_FALSE(pending[1].named);
    for (const auto& p : pending)
        BPCSearch::applyItemSetting(p);
    EXPECT_EQ(boxes[0]->cableBoxSetting, record);
    // 0.2 x 0.1 drawn, 150 x 80 mm set: 0.15 x 0.08 about the same centre, long side along x.
    const auto b = outlineBox(boxes[0]->recognisedOutline);
    EXPECT_NEAR(b.maxX - b.minX, 0.15f, 1e-5f);
    EXPECT_NEAR(b.maxZ - b.minZ, 0.08f, 1e-5f);
    EXPECT_NEAR((b.maxX + b.minX) / 2, 2.1f, 1e-5f);
    EXPECT_NEAR((b.maxZ + b.minZ) / 2, 2.05f, 1e-5f);
    // The water stop without a name: "Missed" (50 mm), scaled about its centre.
    ASSERT_TRUE(stops[0]->waterStopSetting);
    EXPECT_EQ(stops[0]->waterStopSetting->name, "Missed");
    const auto s = outlineBox(stops[0]->recognisedOutline);
    EXPECT_NEAR(s.maxX - s.minX, 0.05f, 1e-5f);
    EXPECT_NEAR((s.maxX + s.minX) / 2, 3.1f, 1e-5f);
}

// A cable box drawn along z keeps its long side along z.
TEST(SlabContents, CableBoxKeepsItsDirection)
{
    auto slab = boxResult(zel::kResultSlab, 0, 0, 4, 3);
    PlanDrawing d;
    auto symbol = d.rect(kCableBoxes, 2.0, 1.0, 2.1, 1.2);
    auto record = zel::getOrCreateCableBoxProperty("XH-150x80-z");
    record->width = 80;
    record->length = 150;
    symbol->outline->cableBox = record;
    auto lines = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kCableBoxes), 0.001);
    BPCSearch search;
    BPCSearch::ResultList out;
    search.findItemsInSlab(nullptr, slab, *lines, zel::kResultCableBox, out, true, false, nullptr);
    ASSERT_EQ(out.size(), 1u);
    const auto b = outlineBox(out[0]->recognisedOutline);
    EXPECT_NEAR(b.maxX - b.minX, 0.08f, 1e-5f);
    EXPECT_NEAR(b.maxZ - b.minZ, 0.15f, 1e-5f);
}

// Split lines at least half the slab's smaller side long; bar lines from about 0.3 on, shorter
// ones still counting.
TEST(SlabContents, SplitAndBarLineThresholds)
{
    zel::SearchResult slab(zel::kResultSlab);
    for (const XY& p : std::vector<XY>{{0, 0}, {4, 0}, {4, 3}, {0, 3}})
        slab.recognisedOutline.push_back(VORN::Vector3(float(p.x), 0, float(p.y)));
    PlanDrawing d;
    d.line(kSplitLines, 2, 0.5, 2, 2.5);   // 2.0 >= 1.5
    d.line(kSplitLines, 3, 1, 3, 2.4);     // 1.4 < 1.5
    d.line(kSplitLines, 5, 0.5, 5, 2.5);   // outside
    auto split = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kSplitLines), 0);
    EXPECT_TRUE(BPCSearch::collectSplitLines(slab, *split, true));
    EXPECT_EQ(slab.splitLines.size(), 2u);
    EXPECT_TRUE(BPCSearch::collectSplitLines(slab, *split, false));
    EXPECT_EQ(slab.splitLines.size(), 4u);

    PlanDrawing bars;
    bars.line(kBarLines, 1, 1, 1.2, 1);  // short: counted, not listed
    auto barSet = BPCSearch::buildItemLineSet(bars.drawing.entityCategory(kBarLines), 0);
    EXPECT_TRUE(BPCSearch::collectBarLines(slab, *barSet));
    EXPECT_TRUE(slab.barLines.empty());
    bars.line(kBarLines, 1, 2, 1.4, 2);
    barSet = BPCSearch::buildItemLineSet(bars.drawing.entityCategory(kBarLines), 0);
    EXPECT_TRUE(BPCSearch::collectBarLines(slab, *barSet));
    EXPECT_EQ(slab.barLines.size(), 2u);
}

namespace {

// The collectors' plain form: every segment of the set against the offset outline.
std::vector<VORN::Vector3> literalCollect(const zel::SearchResult& slab, const zel::SegmentProcessor& set, float offset,
                                          double minLength, double listedSquared, bool& any)
{
    zel::SearchResult work(slab.kind);
    work.recognisedOutline = slab.recognisedOutline;
    work.setOutlineOffset(offset);
    std::vector<VORN::Vector3> out;
    any = false;
    for (const auto* s : set.mergedLines) {
        if (s->length < minLength)
            continue;
        const VORN::Vector3 a(float(s->x0), 0.0f, float(s->y0)), c(float(s->x1), 0.0f, float(s->y1));
        const int r = zel::classifySegmentInPolygonXZ(a, c, work.outline());
        if (r < 0 || r > 2)
            continue;
        any = true;
        if (s->length * s->length >= listedSquared) {
            out.push_back(a);
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Split and bar lines of random slabs (either way round, with a notch) among random lines, near
// and far, are the ones the plain scan over every line of the set finds, in the same order.
TEST(SlabContents, SplitAndBarLinesEqualThePlainScanOverEveryLine)
{
    std::mt19937 rng(20270102);
    std::uniform_real_distribution<double> coord(-6, 16), len(0.05, 6), angle(0, 6.283185307);
    for (int round = 0; round < 40; ++round) {
        const double x0 = coord(rng) * 0.5, y0 = coord(rng) * 0.5, w = 1 + len(rng), h = 1 + len(rng);
        std::vector<XY> ring{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0 + 0.5 * w, y0 + h},
                             {x0 + 0.5 * w, y0 + 0.6 * h}, {x0, y0 + 0.6 * h}};
        if (round % 2)
            std::reverse(ring.begin(), ring.end());
        zel::SearchResult slab(zel::kResultSlab);
        for (const XY& p : ring)
            slab.recognisedOutline.push_back(VORN::Vector3(float(p.x), 0, float(p.y)));
        PlanDrawing d;
        for (int k = 0; k < 60; ++k) {
            // half the lines start inside the slab's box, the others anywhere
            const double ax = k % 2 ? x0 + w * (coord(rng) + 6) / 22 : coord(rng);
            const double ay = k % 2 ? y0 + h * (coord(rng) + 6) / 22 : coord(rng);
            const double l = len(rng), t = angle(rng);
            d.line(kSplitLines, ax, ay, ax + l * std::cos(t), ay + l * std::sin(t));
            d.line(kBarLines, ax, ay, ax + 0.3 * l * std::cos(t), ay + 0.3 * l * std::sin(t));
        }
        // a line along the slab's bottom edge and one just outside it
        d.line(kSplitLines, x0, y0, x0 + w, y0);
        d.line(kBarLines, x0, y0 - 0.03, x0 + w, y0 - 0.03);
        auto split = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kSplitLines), 0);
        auto bars = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kBarLines), 0);
        float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
        for (const auto& p : slab.recognisedOutline)
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        const double threshold = 0.5 * std::min(maxX - minX, maxZ - minZ);
        bool anyLiteral = false;
        const auto splitLiteral = literalCollect(slab, *split, -0.06f, threshold, 0, anyLiteral);
        EXPECT_EQ(BPCSearch::collectSplitLines(slab, *split, true), anyLiteral) << round;
        EXPECT_EQ(slab.splitLines.size(), splitLiteral.size()) << round;
        for (size_t i = 0; i < std::min(splitLiteral.size(), slab.splitLines.size()); ++i)
            EXPECT_EQ(slab.splitLines[i], splitLiteral[i]) << round << " " << i;
        const auto barLiteral = literalCollect(slab, *bars, -0.026f, -1, 0.0899, anyLiteral);
        EXPECT_EQ(BPCSearch::collectBarLines(slab, *bars), anyLiteral) << round;
        EXPECT_EQ(slab.barLines.size(), barLiteral.size()) << round;
        for (size_t i = 0; i < std::min(barLiteral.size(), slab.barLines.size()); ++i)
            EXPECT_EQ(slab.barLines[i], barLiteral[i]) << round << " " << i;
    }
}

// Slab-outline items: found by probing beside the outline lines; faces with holes are not
// taken, and short lines are not probed.
TEST(SlabContents, SlabOutlineItems)
{
    auto slab = boxResult(zel::kResultSlab, 0, 0, 4, 3);
    PlanDrawing d;
    d.rect(kSlabOutlines, 0.5, 0.5, 2, 2);
    auto lines = BPCSearch::buildItemLineSet(d.drawing.entityCategory(kSlabOutlines), 0.001);
    BPCSearch search;
    BPCSearch::ResultList out;
    search.findItemsInSlab(nullptr, slab, *lines, zel::kResultOutlineItem, out, false, true, nullptr);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(outlineArea(out[0]->recognisedOutline), 1.5 * 1.5, 1e-4);
    EXPECT_EQ(slab->outlineItems.size(), 1u);
}
