// The overview tables of slab panels and walls written into one drawing as the building export
// lays them out, read back by ezdxf (overview_readback.py): a clean audit, the border lines at the
// running width and height sums, every cell text recovered by its position, and the bar sketches
// inside the sketch column of their tables; the drawing printed by LibreCAD where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "../../wall/builtin/BuiltInFixtures.h"
#include "OverviewFixtures.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "rebar/RebarData.h"
#include "rebar/RebarGroupRecord.h"
#include "statistics/SlabOverviewTables.h"
#include "statistics/WallOverviewTables.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

using namespace overviewtest;

struct WrittenTable {
    std::string kind;
    DxfTable table;   // as written (empty places filled)
    int sketchColumn = -1;
};

// The expected edges of a table: x of every column edge, y of every row edge.
std::vector<double> columnEdges(const DxfTable& t)
{
    std::vector<double> xs{double(t.origin.x)};
    for (float w : t.columnWidths)
        xs.push_back(xs.back() + double(w));
    return xs;
}
std::vector<double> rowEdges(const DxfTable& t)
{
    std::vector<double> ys{double(t.origin.y)};
    for (float h : t.rowHeights)
        ys.push_back(ys.back() - double(h));
    return ys;
}

int indexIn(const std::vector<double>& edges, double v, bool descending)
{
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const double a = descending ? edges[i + 1] : edges[i], b = descending ? edges[i] : edges[i + 1];
        if (v > a && v < b)
            return int(i);
    }
    return -1;
}

std::shared_ptr<RebarData> bentBar(float radius, float a, float b)
{
    auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    bar->assignRadius(radius);
    bar->editShape().addPoint(VORN::Vector3(0, 0, 0));
    bar->editShape().addPoint(VORN::Vector3(a, 0, 0));
    bar->editShape().addPoint(VORN::Vector3(a, b, 0));
    return bar;
}

TEST(OverviewDxf, EveryTableReadBackByEzdxfAndPrintedByLibreCad)
{
    struct Reset {
        ~Reset()
        {
            getPropertyLibrary(kPropertyCableBox).clear();
            getPropertyLibrary(kPropertyWaterStop).clear();
        }
    } reset;
    auto first = floorNumbered(1), second = floorNumbered(2);
    auto p1 = panelOn(*first, "1"), pa = panelOn(*first, "A"), p2 = panelOn(*second, "2");
    auto tc = panelOn(*second, "T{1}", 0);
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (const char* name : {"Q1", "Q2"}) {
        auto wall = builtintest::makeWall(3.0f, 2.9f, 0.2f);
        first->addChild(wall);
        wall->name = name;
        wall->verbatimName = 1;
        RebarGroupRecord r;
        r.legendCode = "1";
        r.count = 4;
        r.bar = bentBar(0.006f, 1.2f, 0.3f);
        r.scheduleName = "砼墙纵筋";
        wall->statistics.barRows = {r};
        walls.push_back(wall);
    }

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "overview.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    std::vector<WrittenTable> written;
    // Tables without a place of their own go side by side 20 m apart in a band, as the export does.
    const auto band = [&](const std::string& kind, std::vector<std::shared_ptr<DxfTable>> tables, float y) {
        ASSERT_FALSE(tables.empty()) << kind;
        for (size_t i = 0; i < tables.size(); ++i) {
            tables[i]->origin = VORN::Vector3(20000.0f * float(i), y, 0);
            written.push_back({kind, *tables[i], -1});
        }
    };
    const auto placed = [&](const std::string& kind, const std::vector<std::shared_ptr<DxfTable>>& tables,
                            int sketchColumn) {
        ASSERT_FALSE(tables.empty()) << kind;
        for (const auto& t : tables)
            written.push_back({kind, *t, sketchColumn});
    };
    {
        std::vector<std::shared_ptr<DxfTable>> t;
        makeSlabStatisticsTables({groupOf({p2, p1, pa}), groupOf({tc})}, t, nullptr, "");
        band("statistics", t, 0);
    }
    {
        std::vector<std::shared_ptr<DxfTable>> t;
        makeSlabAccessoryTables({groupOf({p1, pa})}, t, nullptr, "(第1层)");
        band("accessory", t, -5000);
    }
    {
        PanelNumbering n;
        n.add({p1, pa, p2});
        std::vector<std::shared_ptr<DxfTable>> t;
        makeSlabTrussBarTables(n.numbering, n.groups, t, nullptr, "");
        band("truss", t, -10000);
    }
    {
        std::vector<std::shared_ptr<DxfTable>> t;
        baseExportDataSet group;
        group.members = {walls[0], walls[1]};
        makeWallStatisticsTables({group}, t, "");
        band("wall statistics", t, -15000);
    }
    // The tables that place themselves and draw their sketches.
    std::vector<std::shared_ptr<RebarData>> lifting{bentBar(0.004f, 0.28f, 0.0f)};
    lifting.front()->editShape().lines.front().vertices.pop_back();
    {
        std::vector<std::shared_ptr<DxfTable>> t;
        VORN::Vector3 at(0, -20, 0);
        makeSlabBarCutTables({first.get(), second.get()}, t, doc, at, lifting, "");
        placed("cut", t, 4);
    }
    {
        std::vector<std::shared_ptr<DxfTable>> t;
        VORN::Vector3 at(0, -30, 0);
        makeSlabBatchingListTables({p1.get(), pa.get(), p2.get()}, t, doc, at, "");
        placed("slab batching", t, 11);
    }
    {
        std::vector<std::shared_ptr<DxfTable>> t;
        VORN::Vector3 at(0, -45, 0);
        makeWallBatchingListTables({walls[0].get(), walls[1].get()}, t, doc, at, "");
        placed("wall batching", t, 10);
    }
    for (WrittenTable& w : written) {
        writeDxfTable(w.table, doc);
    }
    ASSERT_TRUE(doc.save()) << doc.lastError();

    const ReadBack rb = readBack(path);
    ASSERT_EQ(rb.auditErrors, 0) << rb.output.substr(0, 2000);
    EXPECT_EQ(rb.auditFixes, 0);

    std::set<const ReadBack::Text*> claimed;
    for (const WrittenTable& w : written) {
        SCOPED_TRACE(w.kind);
        const DxfTable& t = w.table;
        const std::vector<double> xs = columnEdges(t), ys = rowEdges(t);
        // Border lines: the outer frame at the running sums, every line on a grid edge.
        double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
        int lines = 0;
        for (const auto& g : rb.grid) {
            const double lx = std::min(g.x1, g.x2), hx = std::max(g.x1, g.x2);
            const double ly = std::min(g.y1, g.y2), hy = std::max(g.y1, g.y2);
            if (lx < xs.front() - 0.5 || hx > xs.back() + 0.5 || hy > ys.front() + 0.5 || ly < ys.back() - 0.5)
                continue;
            ++lines;
            minX = std::min(minX, lx), maxX = std::max(maxX, hx), minY = std::min(minY, ly), maxY = std::max(maxY, hy);
            const auto onEdge = [](const std::vector<double>& edges, double v) {
                return std::any_of(edges.begin(), edges.end(), [&](double e) { return std::fabs(e - v) < 0.01; });
            };
            if (g.y1 == g.y2)
                EXPECT_TRUE(onEdge(ys, g.y1)) << g.y1;
            else
                EXPECT_TRUE(onEdge(xs, g.x1)) << g.x1;
        }
        ASSERT_GT(lines, 0);
        EXPECT_NEAR(minX, xs.front(), 0.01);
        EXPECT_NEAR(maxX, xs.back(), 0.01);
        EXPECT_NEAR(maxY, ys.front(), 0.01);
        EXPECT_NEAR(minY, ys.back(), 0.01);

        // Every centred text sits at the centre of its cell, and is the cell's text; each non-empty
        // cell of the table is found once.
        std::map<std::pair<int, int>, std::string> found;
        for (const ReadBack::Text& text : rb.texts) {
            if (text.x < xs.front() || text.x > xs.back() || text.y > ys.front() || text.y < ys.back())
                continue;
            if (text.layout != "*model")
                continue;
            // A top-left text starts at its cell's left edge; a centre may fall on an inner edge of
            // a spanning cell.
            const double px = text.x + (text.attachment == 1 ? 1.0 : 0.25);
            const double py = text.y - (text.attachment == 1 ? 1.0 : 0.25);
            const int c = indexIn(xs, px, false), r = indexIn(ys, py, true);
            if (c < 0 || r < 0)
                continue;
            const DxfCell* cell = nullptr;
            for (const auto& k : t.cells)
                if (!k->text.empty() && k->column <= c && c < k->column + k->columnSpan && k->row <= r &&
                    r < k->row + k->rowSpan)
                    cell = k.get();
            if (!cell) {
                // A label of a bar sketch, inside the sketch column.
                EXPECT_EQ(c, w.sketchColumn) << text.raw;
                continue;
            }
            claimed.insert(&text);
            found[{cell->column, cell->row}] = text.raw;
            if (cell->alignment == 5) {
                EXPECT_NEAR(text.x, (xs[size_t(cell->column)] + xs[size_t(cell->column + cell->columnSpan)]) / 2, 0.01);
                EXPECT_NEAR(text.y, (ys[size_t(cell->row)] + ys[size_t(cell->row + cell->rowSpan)]) / 2, 0.01);
                EXPECT_EQ(text.attachment, 5);
            } else {
                EXPECT_EQ(text.attachment, 1);
            }
        }
        for (const auto& k : t.cells) {
            if (k->text.empty())
                continue;
            const auto it = found.find({k->column, k->row});
            ASSERT_NE(it, found.end()) << k->text << " at " << k->column << "," << k->row;
            EXPECT_EQ(it->second, k->text);
        }

        // Sketch lines inside the sketch column of the data rows.
        if (w.sketchColumn >= 0) {
            int inside = 0;
            const int firstDataRow = w.kind == "cut" ? 2 : 3;
            for (const auto& l : rb.lines) {
                const double lx = std::min(l.x1, l.x2), hx = std::max(l.x1, l.x2);
                const double ly = std::min(l.y1, l.y2), hy = std::max(l.y1, l.y2);
                if (hx < xs.front() || lx > xs.back() || ly > ys.front() || hy < ys.back())
                    continue;
                ++inside;
                EXPECT_GE(lx, xs[size_t(w.sketchColumn)] - 0.5) << l.layer;
                EXPECT_LE(hx, xs[size_t(w.sketchColumn + 1)] + 0.5) << l.layer;
                EXPECT_LE(hy, ys[size_t(firstDataRow)] + 0.5) << l.layer;
                EXPECT_GE(ly, ys.back() - 0.5) << l.layer;
            }
            EXPECT_GT(inside, 0);
        }
    }
    // Known texts where the tables put them.
    std::multiset<std::string> texts;
    for (const auto& t : rb.texts)
        texts.insert(t.raw);
    for (const char* expected : {"叠合板统计一览表", "叠合板附属构件一览表(第1层)", "叠合板桁架筋统计一览表", "墙统计一览表",
                                 "叠合板钢筋下料统计一览表", "T\\{1\\}", "A 1 2", "Q1 Q2"})
        EXPECT_EQ(texts.count(expected), 1u) << expected;
    EXPECT_EQ(texts.count("构件配料单导出"), 2u);
    EXPECT_EQ(texts.count("总计"), 5u);

    // A real CAD client prints it; the page is kept as a picture for a look.
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::string pdf = (dir.path() / "overview.pdf").string();
    std::string out;
    const int rc = testsupport::runProgram(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out);
    EXPECT_EQ(rc, 0) << out;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << out;
    EXPECT_GT(std::filesystem::file_size(pdf), 2000u);
    if (const char* keep = std::getenv("KVTA_KEEP_OVERVIEW_PDF"))
        std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zel
