// The panel-edge marks of the bar sketches in a slab sheet's bar table: a row of panels laid out
// by their slab region and regenerated, their tables written and read back by ezdxf; the strokes
// (detailed sketch) and reference ticks (schematic sketch) stand where the bars pass the panel
// edges into the joints, and nowhere for bars that keep no panel-edge points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../dxf/EzdxfDump.h"
#include "TestSupport.h"
#include "WorkedPanel.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

// Three panels of 3.0 x 1.2 m side by side with later-pour joints of 0.3 m, laid out by their
// region from its split data and regenerated: the bars across the joints reach 266 mm into each
// joint with a hook (an outer edge bar stops 25 mm short of its other edge), the bars along the
// joints stay inside their panel.
struct PanelRow {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    PanelRow()
    {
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
};

struct Polyline {
    std::vector<Vector3> points;  // x, y in drawing units; z unused
};

struct Label {
    std::string text;
    float x = 0, y = 0;
};

struct SheetSketches {
    std::vector<Polyline> lines;   // sketch lines on "PC-符号"
    std::vector<Label> labels;     // sketch labels (TEXT on "PC-text")
    std::string raw;
};

Polyline polylineOf(const std::vector<std::string>& f)
{
    Polyline out;
    for (size_t i = 7; i < f.size(); ++i) {
        const size_t a = f[i].find(','), b = f[i].find(',', a + 1);
        out.points.emplace_back(std::stof(f[i].substr(0, a)), std::stof(f[i].substr(a + 1, b - a - 1)), 0.0f);
    }
    return out;
}

SheetSketches drawTables(subPlate& panel, const testsupport::TempDir& dir, bool withEdges, uint32_t style)
{
    SlabSheetData sheet;
    const PanelRebarStatistics statistics = panel.rebarStatistics(false, nullptr, false);
    sheet.statistics = statistics.rows;
    sheet.frame = statistics.frame;
    sheet.outlineBox = {0, 1.2f, 3.0f, 0};
    sheet.group = {&panel};
    const std::string path = (dir.path() / "tables.dxf").string();
    DXF_IO doc;
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    doc.exportOptions->rebarDiagramIncludesPanelEdge = withEdges;
    doc.exportOptions->bomStyle = style;
    EXPECT_TRUE(doc.newDocument(path, false));
    Vector3 cursor(0, 0, 0);
    doc.beginBlock({}, DRW_Coord(0, 0, 0), "PC-表格线", true);
    panel.drawSheetTables(doc, cursor, "B-10-1", sheet);
    doc.endBlock();
    EXPECT_TRUE(doc.save()) << doc.lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    EXPECT_EQ(dump.first("audit.errors"), "0") << dump.raw;
    SheetSketches out;
    out.raw = dump.raw;
    for (const auto& [key, f] : dump.withPrefix("blockent.")) {
        if (f[0] == "LWPOLYLINE" && f[2] == "PC-符号")
            out.lines.push_back(polylineOf(f));
        else if (f[0] == "TEXT" && f[2] == "PC-text") {
            const size_t comma = f[6].find(',');
            out.labels.push_back({f[5], std::stof(f[6].substr(0, comma)), std::stof(f[6].substr(comma + 1))});
        }
    }
    return out;
}

// A mark: a lone vertical stroke of two points.
bool isStroke(const Polyline& p)
{
    return p.points.size() == 2 && std::fabs(p.points[0].x - p.points[1].x) < 1e-3f &&
           std::fabs(p.points[0].y - p.points[1].y) > 1.0f;
}

// One bar's sketch in the table: its line, the y of its longest horizontal run, the strokes that
// cross that run and the labels beside it.
struct BarSketch {
    Polyline line;
    float runY = 0;
    std::vector<float> strokes;  // x, left to right
    std::vector<Label> labels;   // left to right

    // The x of the label with that text; NAN when there is none.
    float labelX(const std::string& text) const
    {
        for (const Label& l : labels)
            if (l.text == text)
                return l.x;
        return NAN;
    }
};

std::vector<BarSketch> barSketches(const SheetSketches& s)
{
    std::vector<BarSketch> out;
    for (const Polyline& p : s.lines) {
        if (isStroke(p) || p.points.size() < 2)
            continue;
        BarSketch b;
        b.line = p;
        float longest = -1, lo = 1e9f, hi = -1e9f;
        for (size_t i = 0; i + 1 < p.points.size(); ++i) {
            const Vector3 a = p.points[i], c = p.points[i + 1];
            if (std::fabs(a.y - c.y) < 1e-3f && std::fabs(c.x - a.x) > longest)
                longest = std::fabs(c.x - a.x), b.runY = a.y;
        }
        for (const Vector3& q : p.points)
            lo = std::min(lo, q.x), hi = std::max(hi, q.x);
        for (const Polyline& m : s.lines)
            if (isStroke(m) && m.points[0].x > lo && m.points[0].x < hi &&
                std::min(m.points[0].y, m.points[1].y) < b.runY && std::max(m.points[0].y, m.points[1].y) > b.runY)
                b.strokes.push_back(m.points[0].x);
        for (const Label& l : s.labels)
            if (std::fabs(l.y - b.runY) < 100.0f && l.x > lo - 100.0f && l.x < hi + 100.0f)
                b.labels.push_back(l);
        std::sort(b.strokes.begin(), b.strokes.end());
        std::sort(b.labels.begin(), b.labels.end(), [](const Label& l, const Label& r) { return l.x < r.x; });
        out.push_back(b);
    }
    return out;
}

size_t strokeCount(const SheetSketches& s)
{
    return size_t(std::count_if(s.lines.begin(), s.lines.end(), isStroke));
}

// Whether the line has a vertex at that x on its run.
bool hasVertexAt(const BarSketch& b, float x)
{
    return std::any_of(b.line.points.begin(), b.line.points.end(), [&](const Vector3& p) {
        return std::fabs(p.x - x) < 0.01f && std::fabs(p.y - b.runY) < 0.01f;
    });
}

}  // namespace

// The detailed sketch marks each panel edge a bar passes with a stroke through the vertex where the
// bar crosses it: the 1200 mm between the edges lies between the strokes, the 266 mm in the joints
// beyond them. A bar that passes one edge only keeps its side: the part in the joint is the short
// one drawn beyond the stroke, the panel's own part the long one before it.
TEST(SlabSheetSketchMarks, DetailedSketchMarksTheEdgesTheBarsPass)
{
    PanelRow row;
    const auto panels = row.region->panels();
    ASSERT_EQ(panels.size(), 3u);
    testsupport::TempDir dir;

    // The middle panel: the bars across both joints.
    {
        const SheetSketches s = drawTables(*panels[1], dir, true, 1);
        const auto sketches = barSketches(s);
        const auto both = std::find_if(sketches.begin(), sketches.end(),
                                       [](const BarSketch& b) { return b.strokes.size() == 2; });
        ASSERT_NE(both, sketches.end()) << s.raw;
        for (float x : both->strokes)
            EXPECT_TRUE(hasVertexAt(*both, x)) << x;
        const float inside = both->labelX("1200");
        ASSERT_FALSE(std::isnan(inside)) << s.raw;
        EXPECT_GT(inside, both->strokes[0]);
        EXPECT_LT(inside, both->strokes[1]);
        ASSERT_GE(both->labels.size(), 3u);
        size_t beyond = 0;
        for (const Label& l : both->labels)
            if (l.text == "266") {
                EXPECT_TRUE(l.x < both->strokes[0] || l.x > both->strokes[1]) << l.x;
                ++beyond;
            }
        EXPECT_EQ(beyond, 2u) << s.raw;
        // The bars along the joints pass no edge and have no stroke.
        for (const BarSketch& b : sketches)
            if (!std::isnan(b.labelX("3000")))
                EXPECT_TRUE(b.strokes.empty());
    }

    // The first panel: the bars across its one joint.
    {
        const SheetSketches s = drawTables(*panels[0], dir, true, 1);
        const auto sketches = barSketches(s);
        const auto one = std::find_if(sketches.begin(), sketches.end(), [](const BarSketch& b) {
            return b.strokes.size() == 1 && !std::isnan(b.labelX("1200"));
        });
        ASSERT_NE(one, sketches.end()) << s.raw;
        const float edge = one->strokes[0];
        EXPECT_TRUE(hasVertexAt(*one, edge));
        EXPECT_LT(one->labelX("1200"), edge);
        EXPECT_GT(one->labelX("266"), edge);
        float start = 1e9f, hookStart = -1e9f;
        for (const Vector3& p : one->line.points)
            if (std::fabs(p.y - one->runY) < 0.01f)
                start = std::min(start, p.x), hookStart = std::max(hookStart, p.x);
        EXPECT_GT(edge - start, 2 * (hookStart - edge)) << s.raw;
        EXPECT_EQ(std::count_if(sketches.begin(), sketches.end(), [](const BarSketch& b) { return b.strokes.size() == 2; }),
                  0);
    }

    // Without the export's choice there are no marks.
    EXPECT_EQ(strokeCount(drawTables(*panels[1], dir, false, 1)), 0u);
}

// The schematic sketch ticks the side of each panel edge the bar passes, 0.15 of the cell in from
// the line's end, and labels the part beyond it.
TEST(SlabSheetSketchMarks, SchematicSketchTicksTheEdgesTheBarsPass)
{
    PanelRow row;
    const auto panels = row.region->panels();
    ASSERT_EQ(panels.size(), 3u);
    testsupport::TempDir dir;
    const float cell = 1650.0f, x0 = 575.0f + 0.09f * cell, x1 = 575.0f + cell - 0.09f * cell;
    const struct {
        size_t panel;
        std::vector<float> ticks;
    } cases[] = {{1, {x0 + 0.15f * cell, x1 - 0.15f * cell}}, {0, {x1 - 0.15f * cell}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        const SheetSketches s = drawTables(*panels[c.panel], dir, true, 0);
        const auto sketches = barSketches(s);
        const auto it = std::find_if(sketches.begin(), sketches.end(),
                                     [&](const BarSketch& b) { return b.strokes.size() == c.ticks.size(); });
        ASSERT_NE(it, sketches.end()) << s.raw;
        for (size_t i = 0; i < c.ticks.size(); ++i)
            EXPECT_NEAR(it->strokes[i], c.ticks[i], 0.05f);
        for (const BarSketch& b : sketches)
            if (!std::isnan(b.labelX("3000")))
                EXPECT_TRUE(b.strokes.empty());
        EXPECT_EQ(strokeCount(drawTables(*panels[c.panel], dir, false, 0)), 0u);
    }
}

// Bars whose panel-edge points were never set (the placeholder (1, 1, 1) of a new bar) get no
// marks: no stroke in the detailed sketch, no tick in the schematic one, whose length label stays
// the whole bar's 2960 mm.
TEST(SlabSheetSketchMarks, BarsWithoutPanelEdgePointsGetNoMarks)
{
    auto panel = slabtest::workedPanel();
    const auto floor = slabtest::onFloor(panel, "YB1");
    for (const auto& bar : panel->rxBars->copyRebarList(false))
        ASSERT_TRUE(bar->axisStart == Vector3(1, 1, 1) && bar->axisEnd == Vector3(1, 1, 1));
    testsupport::TempDir dir;
    for (uint32_t style : {0u, 1u}) {
        SCOPED_TRACE(style);
        const SheetSketches s = drawTables(*panel, dir, true, style);
        EXPECT_EQ(strokeCount(s), 0u) << s.raw;
        const auto sketches = barSketches(s);
        EXPECT_TRUE(std::any_of(sketches.begin(), sketches.end(),
                                [](const BarSketch& b) { return !std::isnan(b.labelX("2960")); }))
            << s.raw;
    }
}

}  // namespace zel
