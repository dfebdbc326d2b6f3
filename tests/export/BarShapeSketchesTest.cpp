// Numbering of the distinct bar shapes and the grid of their sketches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "../slab/pipeline/PipelineFixtures.h"
#include "dxf/ExportDxfParm.h"
#include "export/BarShapeSketches.h"
#include "floor/FloorLayer.h"
#include "geometry/SingleLine.h"
#include "layout/BoundProcessor.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

int32_t idOf(const std::shared_ptr<RebarData>& bar)
{
    return bar->shape.lines.empty() ? -2 : bar->shape.lines.front().sketchId;
}

}  // namespace

TEST(BarShapeSketches, RingsThenTrussPairsTakeTheNumbers)
{
    auto group = makeObject<RebarBatch>();
    auto ring = [&] { return pipeline::xBar(*group, 0, 0, 0.3f); };
    // Two panels with rings of 826 mm, one of 1000 mm, one without rings.
    std::vector<PanelRingBars> panels = {
        {826, {ring(), ring()}}, {1000, {ring()}}, {826, {ring()}}, {0, {ring()}}};
    std::vector<BarShapeSketch> sketches;
    int32_t next = numberRingBars(panels, sketches, 1, 1.0f, 0.2f);
    EXPECT_EQ(next, 3);
    ASSERT_EQ(sketches.size(), 2u);
    EXPECT_EQ(sketches[0].shapeNumber, 1);
    EXPECT_EQ(sketches[1].shapeNumber, 2);
    EXPECT_EQ(idOf(panels[0].bars[0]), 1);
    EXPECT_EQ(idOf(panels[0].bars[1]), 1);
    EXPECT_EQ(idOf(panels[2].bars[0]), 1);
    EXPECT_EQ(idOf(panels[1].bars[0]), 2);
    EXPECT_EQ(idOf(panels[3].bars[0]), -1);  // no ring length: not numbered

    // Two groups of identical truss bars: chord n, web n + 1 each.
    auto trusses = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<walkingReinforcement>> bars = {
        pipeline::trussX(*trusses, 0, 0.2f, 2.4f), pipeline::trussX(*trusses, 0, 0.8f, 2.4f),
        pipeline::trussX(*trusses, 0, 1.4f, 1.8f)};
    next = numberTrussShapes(bars, sketches, next, 1.0f, 0.2f);
    EXPECT_EQ(next, 7);
    ASSERT_EQ(sketches.size(), 6u);
    std::vector<int32_t> numbers;
    for (const auto& s : sketches)
        numbers.push_back(s.shapeNumber);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    for (const auto& t : bars) {
        const auto& parts = t->getChordShape();
        ASSERT_TRUE(parts[0] && parts[1]);
        const int32_t chord = parts[0]->shape.lines.front().sketchId;
        EXPECT_TRUE(chord == 3 || chord == 5);
        EXPECT_EQ(parts[1]->shape.lines.front().sketchId, chord + 1);
        if (parts[2] && !parts[2]->shape.lines.empty())
            EXPECT_EQ(parts[2]->shape.lines.front().sketchId, chord);
    }
    EXPECT_EQ(bars[0]->getChordShape()[0]->shape.lines.front().sketchId,
              bars[1]->getChordShape()[0]->shape.lines.front().sketchId);
    EXPECT_NE(bars[0]->getChordShape()[0]->shape.lines.front().sketchId,
              bars[2]->getChordShape()[0]->shape.lines.front().sketchId);
}

TEST(BarShapeSketches, IdenticalBarsShareOneNumber)
{
    auto group = makeObject<RebarBatch>();
    std::vector<std::shared_ptr<RebarData>> bars = {pipeline::xBar(*group, 0.1f, 0, 2.0f), pipeline::xBar(*group, 0.3f, 0, 2.0f),
                                                    pipeline::xBar(*group, 0.5f, 0, 1.5f)};
    BarLineGroups groups;
    EXPECT_EQ(numberBarShapes(bars, groups, 10), 12);
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(idOf(bars[0]), idOf(bars[1]));
    EXPECT_NE(idOf(bars[0]), idOf(bars[2]));
    EXPECT_GE(std::min(idOf(bars[0]), idOf(bars[2])), 10);

    std::vector<std::shared_ptr<RebarData>> added;
    std::vector<std::shared_ptr<walkingReinforcement>> trusses;
    addBarGroupBars(nullptr, added, trusses);
    EXPECT_TRUE(added.empty());
    bars[2]->assignRemoved(true);
    addBarGroupBars(group.get(), added, trusses);
    EXPECT_EQ(added.size(), 2u);
}

TEST(BarShapeSketches, FiveSketchesThreeARow)
{
    std::vector<BarShapeSketch> sketches(5);
    const float heights[] = {0.2f, 0.5f, 0.3f, 0.4f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        sketches[size_t(i)].size = {1.0f, heights[i]};
        auto line = std::make_shared<SingleLine>();
        line->addPoint(Vector3(0.1f, 0, 0));
        sketches[size_t(i)].lines.push_back(line);
        // A length label: it moves with its sketch.
        auto texts = std::make_shared<BoundProcessor>();
        texts->addText(VORN::Vector2(0.5f, -0.1f), VORN::Vector2(0.5f, -0.1f), VORN::Vector2(0.5f, -0.1f), "2600", 0.05f, 0.6f, 0, 0,
                       1, false);
        sketches[size_t(i)].texts = texts;
    }
    layoutBarShapeSketches(sketches, 1.0f, 3);
    const std::array<float, 2> expected[] = {{0, 0}, {1, 0}, {2, 0}, {0, -0.5f}, {1, -0.5f}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(sketches[size_t(i)].position[0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(sketches[size_t(i)].position[1], expected[i][1]) << i;
        EXPECT_FLOAT_EQ(sketches[size_t(i)].lines.front()->vertices.front().x, 0.1f + expected[i][0]);
        const BoundProcessor& texts = *sketches[size_t(i)].texts;
        ASSERT_EQ(texts.texts.size(), 1u);
        EXPECT_FLOAT_EQ(texts.texts.front()->position.x, 0.5f + expected[i][0]) << i;
        EXPECT_FLOAT_EQ(texts.texts.front()->position.y, -0.1f + expected[i][1]) << i;
    }
    std::vector<BarShapeSketch> none;
    collectBarShapeSketches({}, none, 1.0f, 0.2f, 3, nullptr, false);
    EXPECT_TRUE(none.empty());
}

// The slab bars' sketch style is the request's, or the web model's own choice with the web flag;
// a detailed sketch of a bar three metres long fits inside its one-metre cell.
TEST(BarShapeSketches, SlabSketchStyleFollowsTheRequestOrTheWebChoice)
{
    ObjectManager manager;
    auto floor = manager.currentBuilding().addFloor(1);
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    auto bar = pipeline::xBar(pipeline::group(*panel, panel->rxBars), 0.2f, 0.02f, 2.98f);
    auto region = pipeline::inRegion(panel);
    region->splitIntoPanels = 1;
    floor->addChild(region);
    FloorLayer* layer = static_cast<FloorLayer*>(floor.get());
    const struct {
        uint32_t style, webStyle;
        bool web, detailed;
    } cases[] = {{0, 1, false, false}, {1, 0, false, true}, {1, 0, true, false}, {0, 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + std::to_string(c.webStyle) + (c.web ? " web" : ""));
        ExportDxfParm request;
        request.bomStyle = c.style;
        request.webBomStyle = c.webStyle;
        // The bar keeps no panel-edge points: the web model's edge marks stay off.
        request.webRebarDiagramIncludesPanelEdge = false;
        std::vector<BarShapeSketch> sketches;
        collectBarShapeSketches({layer}, sketches, 1.0f, 0.2f, 4, &request, c.web);
        const int32_t number = idOf(bar);
        const auto it = std::find_if(sketches.begin(), sketches.end(),
                                     [&](const BarShapeSketch& s) { return s.shapeNumber == number; });
        ASSERT_NE(it, sketches.end());
        ASSERT_FALSE(it->lines.empty());
        float low = 1e9f, high = -1e9f;
        for (const auto& v : it->lines.front()->vertices) {
            low = std::min(low, v.x - it->position[0]);
            high = std::max(high, v.x - it->position[0]);
        }
        // The schematic sketch runs from 0.09 to 0.91 of the cell; the detailed one over the cell
        // less four margins of 0.12 of its height on either side.
        EXPECT_NEAR(low, c.detailed ? 0.096f : 0.09f, 1e-3f);
        EXPECT_NEAR(high, c.detailed ? 0.904f : 0.91f, 1e-3f);
    }
}

namespace {

// A floor of the building with a row of three 3.0 x 1.2 m panels and later-pour joints of 0.3 m,
// laid out by their region and regenerated; the middle panel's bars across the joints pass both
// of its edges into the joints.
struct PanelRowFloor {
    ObjectManager manager;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Plate> region = makeObject<Plate>();
    PanelRowFloor()
    {
        floor = manager.currentBuilding().addFloor(1);
        plateSetting s;
        s.minPanelWidthLaterPour = 0.3f;
        s.sizeSnapHalf = false;
        floor->addChild(region);
        region->setOwnSetting(s);
        auto split = std::make_shared<plateSplitData>();
        const float joint = 0.3f, length = 3 * 1.2f + 2 * joint;
        split->extentX = length;
        split->extentZ = 3.0f;
        split->localOutline = {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, 3), Vector3(0, 0, 3)};
        PanelGroup panel;
        panel.count = 1, panel.width = 1.2f, panel.length = 3.0f, panel.joint = joint;
        PanelGroup last = panel;
        last.joint = 0;
        split->panelGroups = {panel, panel, last};
        EXPECT_TRUE(region->layoutPanels(split, false));
        for (subPlate* p : region->panels())
            p->regenerateAll();
    }
    // A bar of the middle panel whose line passes both of its panel-edge points.
    std::shared_ptr<RebarData> barThroughBothEdges() const
    {
        const subPlate& middle = *region->panels().at(1);
        for (RebarBatch* group : {middle.rxBars, middle.rzBars}) {
            if (!group)
                continue;
            for (const auto& bar : group->copyRebarList(true)) {
                if (!bar->axisSet || bar->shape.lines.empty())
                    continue;
                const bool alongZ = std::fabs(bar->axisEnd.z - bar->axisStart.z) > std::fabs(bar->axisEnd.x - bar->axisStart.x);
                float lo = 1e9f, hi = -1e9f;
                for (const auto& v : bar->shape.lines.front().vertices)
                    lo = std::min(lo, alongZ ? v.z : v.x), hi = std::max(hi, alongZ ? v.z : v.x);
                const float a = alongZ ? bar->axisStart.z : bar->axisStart.x, b = alongZ ? bar->axisEnd.z : bar->axisEnd.x;
                if (lo < a - 0.01f && hi > b + 0.01f)
                    return bar;
            }
        }
        return nullptr;
    }
};

// Vertical strokes of two points in a sketch: its panel-edge marks.
size_t strokesOf(const BarShapeSketch& sketch)
{
    size_t n = 0;
    for (const auto& line : sketch.lines)
        if (line->vertices.size() == 2 && std::fabs(line->vertices[0].x - line->vertices[1].x) < 1e-6f &&
            std::fabs(line->vertices[0].y - line->vertices[1].y) > 1e-3f)
            ++n;
    return n;
}

}  // namespace

// With the include-edge choice (the request's, or the web model's own with the web flag) a slab
// bar's sketch marks the two panel edges its bar passes, in both sketch styles: two strokes
// through the detailed sketch, two reference ticks on the schematic one.
TEST(BarShapeSketches, SlabSketchesMarkThePanelEdgeWhenAsked)
{
    PanelRowFloor row;
    const std::shared_ptr<RebarData> bar = row.barThroughBothEdges();
    ASSERT_TRUE(bar);
    FloorLayer* layer = row.floor.get();
    const auto marksOfBarSketch = [&](uint32_t style, bool edge, bool webEdge, bool web) {
        ExportDxfParm request;
        request.bomStyle = style;
        request.webBomStyle = style;
        request.rebarDiagramIncludesPanelEdge = edge;
        request.webRebarDiagramIncludesPanelEdge = webEdge;
        std::vector<BarShapeSketch> sketches;
        collectBarShapeSketches({layer}, sketches, 1.0f, 0.2f, 4, &request, web);
        const int32_t number = idOf(bar);
        const auto it = std::find_if(sketches.begin(), sketches.end(),
                                     [&](const BarShapeSketch& s) { return s.shapeNumber == number; });
        EXPECT_NE(it, sketches.end());
        return it == sketches.end() ? size_t(99) : strokesOf(*it);
    };
    for (uint32_t style : {0u, 1u}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(marksOfBarSketch(style, false, false, false), 0u);
        EXPECT_EQ(marksOfBarSketch(style, true, false, false), 2u);
        EXPECT_EQ(marksOfBarSketch(style, false, true, false), 0u);
        EXPECT_EQ(marksOfBarSketch(style, false, true, true), 2u);
        EXPECT_EQ(marksOfBarSketch(style, true, false, true), 0u);
    }
}

namespace {

// The numbering as a literal pass: every live line signed, grouped by the plain greedy pass over
// all later lines, groups ordered stably by their first line's length (longest first), numbered
// from next in that order.
std::vector<std::vector<int32_t>> literalShapeNumbers(const std::vector<std::shared_ptr<RebarData>>& bars, int32_t next,
                                                      BarLineGroups& groups)
{
    std::vector<std::vector<int32_t>> sig;
    std::vector<BarLinePair> pairs;
    std::vector<float> lengths;
    for (const auto& bar : bars) {
        if (bar->removed) continue;
        for (size_t i = 0; i < bar->shape.lines.size(); ++i) {
            lengths.push_back(bar->shape.lines[i].measureLength());
            sig.push_back(barLineSignature(bar->radius, bar->shape.lines[i]));
            pairs.emplace_back(bar.get(), int32_t(i));
        }
    }
    auto order = groupBarLineSignaturesQuadratic(sig, false, false);
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto& a, const auto& b) { return lengths[size_t(a.front())] > lengths[size_t(b.front())]; });
    std::vector<std::vector<int32_t>> numbers(bars.size());
    for (size_t b = 0; b < bars.size(); ++b) numbers[b].assign(bars[b]->shape.lines.size(), -7);
    for (const auto& g : order) {
        groups.emplace_back();
        for (int32_t r : g) {
            groups.back().push_back(pairs[size_t(r)]);
            for (size_t b = 0; b < bars.size(); ++b)
                if (bars[b].get() == pairs[size_t(r)].first) numbers[b][size_t(pairs[size_t(r)].second)] = next;
        }
        ++next;
    }
    return numbers;
}

}  // namespace

// Straight bars, hooks, U bars and closed stirrups of few lengths, two diameters, copies read
// from the other end, segments 1 mm and 2 mm off, bars of several lines and removed bars: every
// line gets the number of the literal greedy pass, and the groups are the same, also when the
// bars are read and numbered on threads in runs of a few lines.
TEST(BarShapeSketches, ShapeNumbersEqualTheLiteralGreedyPassOnGeneratedBars)
{
    std::mt19937 rng(4711);
    auto pick = [&](std::initializer_list<float> values) { return *(values.begin() + rng() % values.size()); };
    auto randomLine = [&] {
        SingleLine line;
        const float a = pick({0.3f, 0.5f, 0.8f}), b = pick({0.2f, 0.3f}), off = pick({0.0f, 0.001f, 0.002f});
        switch (rng() % 4) {
        case 0:  // straight
            line.addPoint(Vector3(0, 0, 0));
            line.addPoint(Vector3(a + b, 0, 0));
            break;
        case 1:  // hook
            line.addPoint(Vector3(0, 0, 0));
            line.addPoint(Vector3(a + off, 0, 0));
            line.addPoint(Vector3(a + off, b - off, 0));
            break;
        case 2:  // U bar
            line.addPoint(Vector3(0, b + off, 0));
            line.addPoint(Vector3(0, 0, 0));
            line.addPoint(Vector3(a, 0, 0));
            line.addPoint(Vector3(a, b - off, 0));
            break;
        default:  // closed stirrup
            for (const Vector3& q : {Vector3(0, 0, 0), Vector3(a, 0, 0), Vector3(a, b + off, 0), Vector3(0, b + off, 0)})
                line.addPoint(q);
            line.closed = true;
        }
        return line;
    };
    for (int round = 0; round < 40; ++round) {
        auto group = makeObject<RebarBatch>();
        std::vector<std::shared_ptr<RebarData>> bars;
        const int count = 1 + int(rng() % 80);
        for (int i = 0; i < count; ++i) {
            auto bar = group->addRebar(RebarKind::Plain);
            bar->assignRadius(pick({0.004f, 0.005f}));
            if (rng() % 4 == 0 && !bars.empty()) {
                bar->editShape().lines = bars[rng() % bars.size()]->editShape().lines;
                if (rng() % 2 == 0) bar->editShape().lines.front().reverse();
            } else {
                const int lines = 1 + int(rng() % 2);
                for (int k = 0; k < lines; ++k) bar->editShape().lines.push_back(randomLine());
            }
            // Translated copies sign alike.
            const float dz = 0.1f * float(i);
            for (auto& line : bar->editShape().lines)
                for (auto& v : line.vertices) v.z += dz;
            bar->assignRemoved(rng() % 10 == 0);
            bars.push_back(bar);
        }
        const int32_t start = 1 + int32_t(rng() % 20);
        BarLineGroups expectedGroups;
        const auto expected = literalShapeNumbers(bars, start, expectedGroups);
        // On this thread, and read and numbered on threads in runs of a few lines.
        constexpr std::pair<int, size_t> kThreads[] = {{0, 0}, {1, 16384}, {3, 1}, {3, 5}, {2, 40}};
        for (const auto& [threads, run] : kThreads) {
            for (const auto& bar : bars)
                for (auto& line : bar->editShape().lines) line.sketchId = -7;
            BarLineGroups groups;
            const int32_t next = threads == 0 ? numberBarShapes(bars, groups, start)
                                              : numberBarShapes(bars, groups, start, threads, run);
            EXPECT_EQ(next, start + int32_t(expectedGroups.size())) << round << " run " << run;
            EXPECT_EQ(groups, expectedGroups) << round << " run " << run;
            for (size_t b = 0; b < bars.size(); ++b)
                for (size_t i = 0; i < bars[b]->shape.lines.size(); ++i)
                    EXPECT_EQ(bars[b]->shape.lines[i].sketchId, expected[b][i])
                        << round << " run " << run << " bar " << b << " line " << i;
        }
    }
}

// Lists long enough for the numbering to keep their signed lines between numberings (the tables
// of a few lists, each taken again by its list): numbered again and again, with bars edited,
// removed, replaced and added between the numberings and two lists numbered in turn, each
// numbering gives the numbers and groups of numbering the list afresh.
TEST(BarShapeSketches, NumberingWithKeptSignaturesGivesTheNumbersOfAFreshNumbering)
{
    std::mt19937 rng(20270106u);
    auto group = makeObject<RebarBatch>();
    auto newBar = [&] {
        auto bar = group->addRebar(RebarKind::Plain);
        bar->assignRadius(rng() % 2 ? 0.004f : 0.005f);
        SingleLine line;
        const int points = rng() % 6 == 0 ? 3 : 2;
        for (int k = 0; k < points; ++k)
            line.addPoint(Vector3(k == 1 ? 0.5f + 0.1f * float(rng() % 20) : 0.0f, k == 2 ? 0.3f : 0.0f, 0));
        bar->editShape().lines = {line};
        if (rng() % 20 == 0) bar->editShape().lines.push_back(line);
        return bar;
    };
    std::vector<std::shared_ptr<RebarData>> lists[2];
    for (auto& bars : lists)
        for (int i = 0; i < 1500 + int(rng() % 500); ++i) bars.push_back(newBar());
    auto numbers = [](const std::vector<std::shared_ptr<RebarData>>& bars) {
        std::vector<int32_t> out;
        for (const auto& bar : bars)
            for (const SingleLine& line : bar->shape.lines) out.push_back(bar->removed ? -1 : line.sketchId);
        return out;
    };
    auto clear = [](const std::vector<std::shared_ptr<RebarData>>& bars) {
        for (const auto& bar : bars)
            for (SingleLine& line : bar->editShape().lines) line.sketchId = -5;
    };
    for (int round = 0; round < 12; ++round)
        for (auto& bars : lists) {
            SCOPED_TRACE("round " + std::to_string(round) + ", list " + std::to_string(&bars - lists));
            clear(bars);
            BarLineGroups expectedGroups;
            const int32_t expectedNext = numberBarShapes(bars, expectedGroups, 3, 1, 16384);
            const auto expected = numbers(bars);
            clear(bars);
            BarLineGroups groups;
            EXPECT_EQ(numberBarShapes(bars, groups, 3), expectedNext);
            EXPECT_EQ(groups, expectedGroups);
            EXPECT_EQ(numbers(bars), expected);
            // A few changes, a bar replaced at the front now and then (the list's first bar
            // names its table).
            for (int k = int(rng() % 6); k > 0; --k) {
                auto& bar = bars[rng() % bars.size()];
                switch (rng() % 4) {
                case 0:
                    bar->editShape().lines.front().vertices.back().x += 0.01f;
                    break;
                case 1:
                    bar->assignRemoved(!bar->removed);
                    break;
                case 2:
                    bar = newBar();
                    break;
                default:
                    bars.push_back(newBar());
                }
            }
            if (rng() % 5 == 0) bars.front() = newBar();
        }
}

// The numbering's kept tables live while their lists do: a list numbered twice holds a table,
// which stays while its bars do (other numberings in between) and is freed by the first
// numbering after they are gone; the numbers are those of a fresh numbering throughout.
TEST(BarShapeSketches, KeptSignatureTablesAreFreedWithTheirLists)
{
    auto numberAlone = [](const std::vector<std::shared_ptr<RebarData>>& bars) {
        BarLineGroups groups;
        return numberBarShapes(bars, groups, 1);
    };
    auto makeList = [](size_t count, std::shared_ptr<RebarBatch>& group) {
        group = makeObject<RebarBatch>();
        std::vector<std::shared_ptr<RebarData>> bars;
        for (size_t i = 0; i < count; ++i) {
            auto bar = group->addRebar(RebarKind::Plain);
            SingleLine line;
            line.addPoint(Vector3(0, 0, 0));
            line.addPoint(Vector3(0.5f + 0.1f * float(i % 7), 0, 0));
            bar->editShape().lines = {line};
            bars.push_back(bar);
        }
        return bars;
    };
    std::shared_ptr<RebarBatch> smallGroup;
    const auto small = makeList(10, smallGroup);
    numberAlone(small);  // drops what earlier tests left behind
    const size_t before = keptBarShapeSignatureBytes();

    std::shared_ptr<RebarBatch> group;
    auto bars = makeList(1500, group);
    BarLineGroups expectedGroups;
    const int32_t expected = numberBarShapes(bars, expectedGroups, 1, 1, 16384);
    for (int round = 0; round < 2; ++round) {
        BarLineGroups groups;
        EXPECT_EQ(numberBarShapes(bars, groups, 1), expected);
        EXPECT_EQ(groups, expectedGroups);
    }
    const size_t held = keptBarShapeSignatureBytes();
    EXPECT_GE(held, before + 1500 * sizeof(KeptBarLineSignatures::Entry));
    numberAlone(small);
    EXPECT_EQ(keptBarShapeSignatureBytes(), held);  // the list is still there

    // A copy of the list's first bar pointer kept elsewhere holds the table too.
    std::shared_ptr<RebarData> first = bars.front();
    bars.clear();
    group.reset();
    numberAlone(small);
    EXPECT_EQ(keptBarShapeSignatureBytes(), held);
    first.reset();
    numberAlone(small);
    EXPECT_EQ(keptBarShapeSignatureBytes(), before);
}
