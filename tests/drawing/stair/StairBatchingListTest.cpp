// The stair batching list: splitting into tables, serial numbers, rows of bars and embedded
// parts, and the written tables read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "SheetCheck.h"
#include "StairSheetFixtures.h"
#include "drawing/stair/StairBatchingList.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/RebarSketch.h"
#include "foundation/DxfTable.h"
#include "rebar/RebarKinds.h"

using namespace zel;
using namespace zel::stairsheet;

namespace {

// A flight of the plain stair whose schedule holds `entries` bars of distinct lengths and which
// has no embedded part.
FlightFixture flightWithEntries(int entries)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    for (auto& g : f.groups)
        if (g)
            g->clear();
    subStairSetting parts = *f.getActiveSetting();
    parts.mCreateLiftPoint_Side = false;
    parts.mIsCreateStepHole = false;
    parts.mIsCreateStepHole_M3 = false;
    *f.ownSetting = parts;
    for (int i = 0; i < entries; ++i) {
        std::shared_ptr<RebarData> bar = f.group(subStairStair::FTL)->addRebar(RebarKind::Plain);
        MultiLine shape;
        SingleLine line;
        line.addPoint(VORN::Vector3(0, 0, 0));
        line.addPoint(VORN::Vector3(1.0f + 0.01f * float(i), 0, 0));
        shape.addLine(line);
        bar->setShape(shape);
        bar->setRadius(0.006f);
        bar->rebuildPending = false;
    }
    f.prepareDrawingData();
    return fx;
}

const DxfCell* cellAt(const DxfTable& table, int column, int row)
{
    for (const auto& c : table.cells)
        if (c->column == column && c->row == row)
            return c.get();
    return nullptr;
}

std::string textAt(const DxfTable& table, int column, int row)
{
    const DxfCell* c = cellAt(table, column, row);
    return c ? c->text : "<none>";
}

}  // namespace

TEST(StairBatchingList, TablesSplitAfterTheFlightThatPassesTwentyFourRows)
{
    struct Case {
        std::vector<int> entries;
        std::vector<int> rowsPerTable;
    };
    const Case cases[] = {
        {{30, 5}, {30, 5}},
        {{12, 12, 12}, {36}},
        {{12, 13, 4}, {25, 4}},
        {{0, 3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.size());
        std::vector<FlightFixture> fixtures;
        std::vector<subStairStair*> flights;
        for (int n : c.entries) {
            fixtures.push_back(flightWithEntries(n));
            flights.push_back(fixtures.back().flight);
        }
        DXF_IO doc;
        std::vector<std::shared_ptr<DxfTable>> tables;
        VORN::Vector3 position(1, 2, 0);
        makeStairBatchingTables(flights, tables, doc, position, "");
        ASSERT_EQ(tables.size(), c.rowsPerTable.size());
        EXPECT_FLOAT_EQ(position.x, 1.0f + 20.0f * float(tables.size()));
        int serial = 1;
        for (size_t t = 0; t < tables.size(); ++t) {
            const DxfTable& table = *tables[t];
            EXPECT_FLOAT_EQ(table.origin.x, 1000.0f + 20000.0f * float(t));
            EXPECT_FLOAT_EQ(table.origin.y, 2000.0f);
            EXPECT_EQ(table.rowHeights.size(), size_t(c.rowsPerTable[t]) + 3);
            EXPECT_EQ(textAt(table, 0, 0), "构件配料单导出");
            EXPECT_EQ(textAt(table, 5, 2), "单根长度(MM)");
            // Serial numbers run on across the tables.
            EXPECT_EQ(textAt(table, 0, 3), std::to_string(serial));
            serial += c.rowsPerTable[t];
            // Every name cell spans at least one row.
            for (const auto& cell : table.cells)
                EXPECT_GE(cell->rowSpan, 1);
        }
    }
}

TEST(StairBatchingList, BarRowsAndEmbeddedRowsOfAFlight)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Notched);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    const std::vector<double> before = barGroupState(f);
    DxfTable table;
    table.columnWidths.assign(12, 500.0f);
    table.rowHeights = {300.0f, 200.0f, 200.0f};
    int32_t rows = 2, first = 2;
    addStairBatchingRows(f, table, nullptr, 7, rows, first);
    const auto& schedule = f.drawingData.schedule;
    ASSERT_FALSE(schedule.empty());
    EXPECT_EQ(rows, 2 + int32_t(schedule.size()) + 4);
    EXPECT_EQ(first, rows);
    EXPECT_EQ(barGroupState(f), before);
    // First bar row: serial 7 + 2, number 1, its family name, size, lengths and weights.
    const RebarGroupRecord& e = schedule.front();
    const int r0 = 5;
    EXPECT_EQ(textAt(table, 0, r0), "9");
    EXPECT_EQ(textAt(table, 2, r0), "1");
    EXPECT_EQ(textAt(table, 3, r0), e.scheduleName);
    const long diameter = std::lround(e.bar->radius * 2000.0f);
    EXPECT_TRUE(textAt(table, 4, r0).ends_with(std::to_string(diameter)));
    const long length = std::stol(textAt(table, 5, r0));
    EXPECT_EQ(textAt(table, 7, r0), std::to_string(e.count));
    EXPECT_EQ(textAt(table, 8, r0), std::to_string(length * e.count));
    EXPECT_NEAR(std::stod(textAt(table, 9, r0)), std::stod(textAt(table, 6, r0)) * e.count, 0.002 * e.count);
    // The embedded rows follow in order; M3 carries the hole note.
    const int m = r0 + int(schedule.size());
    EXPECT_EQ(textAt(table, 2, m), "M1");
    EXPECT_EQ(textAt(table, 2, m + 1), "M2");
    EXPECT_EQ(textAt(table, 7, m + 1), "2");
    EXPECT_EQ(textAt(table, 2, m + 2), "D1");
    EXPECT_EQ(textAt(table, 2, m + 3), "M3");
    EXPECT_EQ(textAt(table, 11, m + 3), "预埋孔的规格及尺寸需由设计确认后方可生产");
    EXPECT_EQ(textAt(table, 0, m + 3), std::to_string(7 + rows - 1));
    // The name cell spans the flight's rows.
    const DxfCell* name = cellAt(table, 1, r0);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->rowSpan, rows - 2);
}

TEST(StairBatchingList, NamesAreEscapedForMText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1#楼梯", "1#楼梯"}, {"A\\P", "A\\\\P"}, {"{x}", "\\{x\\}"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(escapeTableCellText(in), out);
}

TEST(StairBatchingList, WrittenTablesReadBackByEzdxf)
{
    FlightFixture a = flightWithEntries(30);
    FlightFixture b = makeFlightFixture(FixtureFlight::Notched);
    b.flight->prepareDrawingData();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "batching.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 position(0, 0, 0);
    makeStairBatchingTables({a.flight, b.flight}, tables, doc, position, "(第{1}层)");
    ASSERT_EQ(tables.size(), 2u);
    for (const auto& t : tables)
        writeDxfTable(*t, doc);
    ASSERT_TRUE(doc.save()) << doc.lastError();

    std::string raw;
    const DxfRows rows = readStairDxf(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;
    std::multiset<std::string> texts;
    double secondTableSerialX = 1e9;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it) {
        texts.insert(it->second[1]);
        if (it->second[1] == "31")  // the serial, and perhaps a bar number of the second flight
            secondTableSerialX = std::min(secondTableSerialX, std::stod(it->second[2]));
    }
    // The braces of the suffix print as they are; both titles are there.
    EXPECT_EQ(texts.count("构件配料单导出(第{1}层)"), 2u) << raw;
    EXPECT_EQ(texts.count("预埋孔的规格及尺寸需由设计确认后方可生产"), 2u) << raw;
    // The second table (20 m to the right) starts at serial 31.
    EXPECT_GT(secondTableSerialX, 20000.0) << raw;
    EXPECT_LT(secondTableSerialX, 20200.0) << raw;
    // Bar sketches are drawn into the document.
    int sketchLines = 0;
    for (auto [it, end] = rows.equal_range("ents"); it != end; ++it)
        if (it->second[0] == "*model" && (it->second[1] == "LINE" || it->second[1] == "LWPOLYLINE"))
            sketchLines += std::stoi(it->second[4]);
    EXPECT_GT(sketchLines, 0) << raw;
    // Printed: no cell text over another (the sketches' segment labels among them), no border
    // through a text, no text past its cell. A closed bar's hook label stands 63 below the label
    // of the side it leaves, both digits 50 high: 13 apart on paper, while ezdxf boxes a text by
    // its font's line (a third taller), the boxes meeting by 3.
    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    const std::vector<std::string> crossings = testsupport::tablesOverEachOther(check, "PC-表格线", 5.0);
    EXPECT_EQ(crossings, std::vector<std::string>{});
    EXPECT_EQ(check.overrunCells, std::vector<std::string>{});
}

TEST(StairBatchingList, BarRowsGrowWithTheirSketches)
{
    // A bar row is 200 high unless its sketch (1.4 wide, 0.2 high, no frame) comes out taller.
    FlightFixture fx = makeFlightFixture(FixtureFlight::Notched);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    DxfTable table;
    table.columnWidths.assign(12, 500.0f);
    table.rowHeights = {300.0f, 200.0f, 200.0f};
    int32_t rows = 0, first = 0;
    addStairBatchingRows(f, table, &doc, 1, rows, first);
    std::vector<RebarGroupRecord> schedule = f.drawingData.schedule;
    std::stable_sort(schedule.begin(), schedule.end(), compareScheduleNumbers);
    ASSERT_GE(table.rowHeights.size(), schedule.size() + 3);
    DXF_IO scratch;
    ASSERT_TRUE(scratch.newDocument("unused.dxf", false));
    bool taller = false;
    for (size_t k = 0; k < schedule.size(); ++k) {
        SCOPED_TRACE(k);
        RebarData copy(nullptr, RebarKind::Plain);
        copy.copyFrom(*schedule[k].bar);
        copy.rebuildPending = false;
        RebarSketchResult sketch{0.0f, 0.0f};
        drawFramedRebarSketch(sketch, VORN::Vector3(0, 0, 0), 1.4f, 0.2f, 0, &copy, schedule[k].lineIndex, scratch,
                              {}, true, false);
        const float expected = std::max(200.0f, sketch.first * 1000.0f);
        taller |= expected > 200.0f;
        EXPECT_NEAR(table.rowHeights[k + 3], expected, 0.01f);
    }
    // Rows of the embedded parts keep 200.
    for (size_t r = schedule.size() + 3; r < table.rowHeights.size(); ++r)
        EXPECT_FLOAT_EQ(table.rowHeights[r], 200.0f);
    EXPECT_TRUE(taller);  // the flight has sketches taller than a row
}
