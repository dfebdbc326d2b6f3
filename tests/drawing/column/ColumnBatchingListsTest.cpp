// The column batching lists: tables of whole columns, serials running on, rows and parts, and the
// drawing read back by ezdxf.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "../../column/bars/ColumnStackFixture.h"
#include "TestSupport.h"
#include "beam/BeamSheetSnapshot.h"
#include "catalogue/RingRebarProperty.h"
#include "drawing/column/ColumnBatchingLists.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "foundation/DxfTable.h"

namespace zel {
namespace {

using testing::ColumnStack;

std::shared_ptr<RebarData> straight(float length, float radius = 0.006f)
{
    auto b = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    SingleLine line;
    line.vertices = {SingleLine::Vertex(VORN::Vector3(0, 0, 0)), SingleLine::Vertex(VORN::Vector3(length, 0, 0))};
    b->editShape().lines.push_back(line);
    b->assignRadius(radius);
    return b;
}

// A column of the stack with `rows` bar records and no parts.
std::shared_ptr<Column2> listedColumn(ColumnStack& stack, int rows, const std::string& name)
{
    auto c = stack.column(0, 0, 0);
    c->name = name;
    for (int i = 0; i < rows; ++i) {
        RebarGroupRecord r;
        r.barClassCode = 47;
        r.bar = straight(1.0f + 0.01f * float(i));
        r.count = 2;
        r.legendCode = "Za" + std::to_string(i + 1);
        r.scheduleName = "角筋";
        c->rebarGroupRecords.push_back(std::move(r));
    }
    return c;
}

std::map<std::pair<int, int>, const DxfCell*> batchCells(const DxfTable& table)
{
    std::map<std::pair<int, int>, const DxfCell*> out;
    for (const auto& c : table.cells)
        out[{c->row, c->column}] = c.get();
    return out;
}

TEST(ColumnBatchingLists, WholeColumnsPerTableSerialsRunOn)
{
    struct Case {
        std::vector<int> rows;
        std::vector<size_t> tableRows;
    };
    // A column without rows adds no row and no name cell.
    for (const Case& k : {Case{{12, 10, 8}, {30}}, Case{{20, 10, 8}, {30, 8}}, Case{{25, 25, 25}, {25, 25, 25}},
                          Case{{0, 5}, {5}}}) {
        ColumnStack stack;
        std::vector<std::shared_ptr<Column2>> owned;
        std::vector<Column2*> columns;
        for (size_t i = 0; i < k.rows.size(); ++i) {
            owned.push_back(listedColumn(stack, k.rows[i], std::to_string(i + 1)));
            columns.push_back(owned.back().get());
        }
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument("unused.dxf", false));
        std::vector<std::shared_ptr<DxfTable>> tables;
        VORN::Vector3 position(1, 2, 0);
        buildColumnBatchingLists(columns, tables, doc, position, "");
        ASSERT_EQ(tables.size(), k.tableRows.size());
        int serial = 1;
        for (size_t t = 0; t < tables.size(); ++t) {
            EXPECT_EQ(tables[t]->rowHeights.size(), k.tableRows[t] + 3);
            EXPECT_FLOAT_EQ(tables[t]->origin.x, 1000.0f + 20000.0f * float(t));
            const auto cells = batchCells(*tables[t]);
            EXPECT_EQ(cells.at({3, 0})->text, std::to_string(serial));
            for (const auto& cell : tables[t]->cells)
                EXPECT_GE(cell->rowSpan, 1) << cell->row << " " << cell->column << " " << cell->text;
            serial += int(k.tableRows[t]);
        }
        EXPECT_FLOAT_EQ(position.x, 1.0f + 20.0f * float(tables.size()));
    }
    // No columns, no table.
    DXF_IO doc;
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 position(0, 0, 0);
    buildColumnBatchingLists({}, tables, doc, position, "");
    EXPECT_TRUE(tables.empty());
}

TEST(ColumnBatchingLists, RowsOfOneColumnAndItsName)
{
    ColumnStack stack;
    auto c = stack.column(0, 0, 0);
    c->name = "7";
    c->setSixFlags(1);
    c->setting->mCreate_MJ_MJ2 = false;
    c->setting->mCreate_MJ_MJ3 = false;
    c->regenerate();
    auto ring = getOrCreateRingRebarProperty("N1");
    ring->type = 3;
    c->setting->mRingTypeName = "N1";
    c->collectRebarStatistics();
    const BeamSheetSnapshot s = makeColumnListSnapshot(*c);
    ASSERT_FALSE(s.barRows.empty());
    EXPECT_EQ(s.barRows.front().mark, "1G1");  // legend-code order
    for (const auto& row : s.barRows) {
        EXPECT_NE(row.category, 56);
        EXPECT_NE(row.firstBar.get(), nullptr);
    }
    ASSERT_FALSE(s.parts.empty());
    EXPECT_EQ(s.parts.front().code, "M1");
    EXPECT_EQ(s.parts.front().name, "吊钉");
    for (const auto& part : s.parts)
        EXPECT_NE(part.name, "直螺纹套筒");

    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 position(0, 0, 0);
    buildColumnBatchingLists({c.get()}, tables, doc, position, "");
    ASSERT_EQ(tables.size(), 1u);
    const auto cells = batchCells(*tables[0]);
    const int rows = int(s.barRows.size() + s.parts.size());
    EXPECT_EQ(cells.at({3, 1})->text, "7");
    EXPECT_EQ(cells.at({3, 1})->rowSpan, rows);
    EXPECT_EQ(cells.at({3, 2})->text, "1G1");
    EXPECT_EQ(cells.at({3 + int(s.barRows.size()), 2})->text, "M1");
    EXPECT_EQ(cells.at({3 + int(s.barRows.size()), 6})->text, "个");
    getPropertyLibrary(kPropertyRingRebar).clear();
}

TEST(ColumnBatchingLists, DrawingReadsBackInEzdxf)
{
    ColumnStack stack;
    auto a = listedColumn(stack, 3, "1"), b = listedColumn(stack, 2, "2");
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "lists.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 position(0, 0, 0);
    buildColumnBatchingLists({a.get(), b.get()}, tables, doc, position, "(第1层)");
    for (auto& t : tables)
        writeDxfTable(*t, doc);
    ASSERT_TRUE(doc.save());
    std::string raw;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/drawing/column/column_tables_readback.py";
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path}, &raw), 0) << raw;
    std::istringstream in(raw);
    std::map<std::string, int> texts;
    std::string audit;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("audit\t", 0) == 0)
            audit = line;
        if (line.rfind("mtext\t", 0) == 0) {
            std::istringstream ls(line);
            std::string key, layout, text;
            std::getline(ls, key, '\t');
            std::getline(ls, layout, '\t');
            std::getline(ls, text, '\t');
            ++texts[text];
        }
    }
    EXPECT_EQ(audit, "audit\t0\t0") << raw;
    EXPECT_EQ(texts["构件配料单导出(第1层)"], 1);
    EXPECT_EQ(texts["Za1"], 2);
    EXPECT_EQ(texts["Za3"], 1);
    EXPECT_EQ(texts["根"], 5);
    EXPECT_EQ(texts["1000"], 2);
}

}  // namespace
}  // namespace zel
