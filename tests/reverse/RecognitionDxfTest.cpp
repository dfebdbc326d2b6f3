// A recognition run over detail sheets written by python3-ezdxf and read through the program's
// reference-drawing import: the sheets, frames, tables, ruled cells, head templates, cell kinds
// and sub-tables equal what the script says it drew.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "DetailSheetsListing.h"
#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingText.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SheetTableRows.h"

namespace zel {
namespace {

using namespace detailsheets;

TEST(RecognitionDxf, SheetsTablesAndCellsAsDrawn)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const std::string dxf = (dir.path() / "sheets.dxf").string();
    const std::string json = (dir.path() / "sheets.json").string();
    const Drawn fixture = drawDetailSheets(dxf, json);
    ASSERT_TRUE(fixture.written) << fixture.listing;
    const std::vector<DrawnSheet>& sheets = fixture.sheets;
    ASSERT_EQ(sheets.size(), 3u);

    DXF_IO doc;
    StrReferenceGraph drawing;
    ASSERT_TRUE(doc.importDrawing(false, drawing, &dxf));
    const double cx = doc.pointSum[0], cy = doc.pointSum[1];
    // Plan coordinates of the drawing: metres, z = -y.
    const auto planX = [&](double x) { return float((x - cx) / 1000.0); };
    const auto planZ = [&](double y) { return float(-(y - cy) / 1000.0); };
    const auto planRect = [&](const double b[4]) { return SheetRect{planX(b[0]), planZ(b[1]), planX(b[2]), planZ(b[3])}; };
    assignDetailSheetLayers(drawing, fixture.ranges, cx, cy);

    ParmTabSearchProssor p;
    p.refGraph = &drawing;
    ASSERT_TRUE(p.startSearch(SearchParams()));
    ASSERT_EQ(p.sheets.size(), 3u);
    // Every sheet takes its number from its component table, so none is reported unnumbered.
    EXPECT_EQ(console.lines.back().text, "共解析出 3 个图纸");
    for (size_t s = 0; s < 3; ++s)
        EXPECT_EQ(p.sheets[s]->result->plate->number, "DBD67-36" + std::to_string(s + 1) + "0-2");
    // The key-value block of the first sheet: thickness, weight and volume under their keys.
    EXPECT_FLOAT_EQ(p.sheets[0]->result->plate->thickness, 0.13f);
    EXPECT_FLOAT_EQ(p.sheets[0]->result->plate->weight, 1.2f);
    EXPECT_FLOAT_EQ(p.sheets[0]->result->plate->volume, 0.48f);
    // Head templates: component (kind 1) and rebar (kind 2) heads, one row each.
    ASSERT_EQ(p.tableHeads.count(1), 1u);
    ASSERT_EQ(p.tableHeads.at(1).size(), 2u);
    EXPECT_EQ(p.tableHeads.at(1)[0].rows, (std::vector<std::vector<std::string>>{{"构件编号", "规格", "数量"}}));
    EXPECT_TRUE(p.tableHeads.at(1)[0].horizontal);
    EXPECT_EQ(p.tableHeads.at(1)[1].rows, (std::vector<std::vector<std::string>>{{"板厚"}, {"重量"}, {"体积"}}));
    EXPECT_FALSE(p.tableHeads.at(1)[1].horizontal);
    ASSERT_EQ(p.tableHeads.count(2), 1u);
    EXPECT_EQ(p.tableHeads.at(2)[0].rows, (std::vector<std::vector<std::string>>{{"编号", "规格", "根数"}}));
    ASSERT_EQ(p.tableHeads.count(5), 1u);
    EXPECT_EQ(p.tableHeads.at(5)[0].rows, (std::vector<std::vector<std::string>>{{"板号", "块数", "所在楼层"}}));

    // Sheets in the order of their frames (left to right).
    for (size_t s = 0; s < sheets.size(); ++s) {
        const DwgDraw_SingleSubPlate& sheet = *p.sheets[s];
        const SheetRect frame = planRect(sheets[s].box);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(sheet.frameRect[k], frame[k], 1e-4) << "sheet " << s;
        ASSERT_EQ(sheet.tables.size(), sheets[s].tables.size()) << "sheet " << s;
        EXPECT_EQ(sheet.views.size(), 1u);
        for (size_t t = 0; t < sheet.tables.size(); ++t) {
            const SheetTable& table = sheet.tables[t];
            const DrawnTable& drawn = sheets[s].tables[t];
            // A key-value block has a vertical head and is read transposed.
            EXPECT_EQ(table.horizontalHead, !drawn.transposed);
            ASSERT_EQ(table.rowBlocks.size(), 1u) << "sheet " << s << " table " << t;
            const CellRows& rows = table.rowBlocks[0];
            ASSERT_EQ(rows.size(), size_t(drawn.cells.back().row + 1));
            for (const DrawnCell& c : drawn.cells) {
                ASSERT_LT(size_t(c.column), rows[size_t(c.row)].size());
                const tabItem* cell = rows[size_t(c.row)][size_t(c.column)];
                ASSERT_FALSE(cell->texts.empty());
                EXPECT_EQ(cell->texts.front()->text, stripTextCodes(c.text)) << c.text;
                const SheetRect expected = planRect(c.box);
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(cell->rect[k], expected[k], 1e-4) << c.text;
                EXPECT_EQ(cell->firstRow, c.row) << c.text;
                EXPECT_EQ(cell->firstColumn, c.column) << c.text;
                EXPECT_EQ(cell->transposed, drawn.transposed) << c.text;
                // Head cells carry their table's defined-header mask.
                if (c.row == 0) {
                    EXPECT_EQ(cell->kinds & 0x82, 0x82u) << c.text;
                }
            }
            // The component table's head row is marked as one; the rebar table's as a rebar head.
            const uint64_t tableFlag = drawn.multi ? CK_MULTI_TABLE
                                       : t == 0 || drawn.transposed ? CK_COMPONENT_TABLE
                                                                    : CK_REBAR_TABLE;
            EXPECT_NE(rows[0][0]->kinds & tableFlag, 0u) << "sheet " << s << " table " << t;
        }
    }
    // The bar description cell of the second sheet is read as one.
    EXPECT_NE(p.sheets[1]->tables[1].rowBlocks[0][1][1]->kinds & CK_BAR_SPEC_TEXT, 0u);
}

// Sheets drawn in two rows, out of reading order: the run gives them in reading order (the upper
// row first, each row from the left), each with the number of its own table.
TEST(RecognitionDxf, SheetsInTwoRowsComeInReadingOrder)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const std::string dxf = (dir.path() / "rows.dxf").string();
    const std::string json = (dir.path() / "rows.json").string();
    const Drawn fixture = drawDetailSheets(dxf, json, "rows");
    ASSERT_TRUE(fixture.written) << fixture.listing;
    ASSERT_EQ(fixture.sheets.size(), 3u);
    DXF_IO doc;
    StrReferenceGraph drawing;
    ASSERT_TRUE(doc.importDrawing(false, drawing, &dxf));
    const double cx = doc.pointSum[0], cy = doc.pointSum[1];
    const auto planX = [&](double x) { return float((x - cx) / 1000.0); };
    const auto planZ = [&](double y) { return float(-(y - cy) / 1000.0); };
    assignDetailSheetLayers(drawing, fixture.ranges, cx, cy);
    ParmTabSearchProssor p;
    p.refGraph = &drawing;
    ASSERT_TRUE(p.startSearch(SearchParams()));
    ASSERT_EQ(p.sheets.size(), 3u);
    EXPECT_EQ(console.lines.back().text, "共解析出 3 个图纸");
    // Drawn as sheets 1, 2, 3: reading order is 2 (upper row), then 3 and 1 (lower row).
    const size_t drawnIndex[3] = {1, 2, 0};
    for (size_t s = 0; s < 3; ++s) {
        const double* f = fixture.sheets[drawnIndex[s]].box;
        const SheetRect expected = {planX(f[0]), planZ(f[1]), planX(f[2]), planZ(f[3])};
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(p.sheets[s]->frameRect[k], expected[k], 1e-4) << "sheet " << s;
        EXPECT_EQ(p.sheets[s]->result->plate->number, "DBD67-36" + std::to_string(drawnIndex[s] + 1) + "0-2");
        EXPECT_EQ(p.sheets[s]->tables.size(), drawnIndex[s] == 1 ? 3u : 2u) << "sheet " << s;
    }
}

}  // namespace
}  // namespace zel
