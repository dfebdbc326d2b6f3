// The column's tables, lists and workbook rows are readers: after the statistics step on this
// thread, two export threads draw and write them from one column at the same time, and the
// column's groups, record order, bar classes and line group numbers stay as they were.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "../../column/bars/ColumnStackFixture.h"
#include "catalogue/RingRebarProperty.h"
#include "drawing/EmbeddedPartEntry.h"
#include "drawing/column/ColumnBatchingLists.h"
#include "drawing/column/ColumnSheetTables.h"
#include "drawing/column/ColumnWorkbookRows.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "foundation/DxfTable.h"
#include "geometry/MoveableMesh.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {
namespace {

using testing::ColumnStack;

// What the export must not change: records (code, class, bar, line, count), every bar's class
// and line group numbers, and the body mesh.
std::string columnDigest(const Column2& c)
{
    std::ostringstream out;
    for (const auto& r : c.rebarGroupRecords)
        out << r.legendCode << ' ' << r.barClassCode << ' ' << r.bar.get() << ' ' << r.lineIndex << ' ' << r.count
            << ' ' << r.gradeIndex << '\n';
    for (RebarBatch* group : c.barSlots) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            out << bar.get() << ' ' << bar->barClassCode;
            for (int32_t n : bar->lineGroupNumbers)
                out << ' ' << n;
            out << '\n';
        }
    }
    out << c.bodyMesh.get() << ' ' << c.drawingBounds.getCenter().y << '\n';
    return out.str();
}

// Everything an export reads of one column, as one export task does it.
void exportOnce(Column2& c, DXF_IO& doc)
{
    c.drawSheetTables(doc, VORN::Vector3(0, 0, 0));
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 position(0, 0, 0);
    buildColumnBatchingLists({&c}, tables, doc, position, "");
    for (auto& t : tables)
        writeDxfTable(*t, doc);
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* f = book.addFormat();
    xl::Sheet* sheet = book.addSheet("S");
    int row = 0, serial = 1;
    EXPECT_TRUE(writeColumnRebarDetail(c, *sheet, row, 1, "1", f, f, book, nullptr));
    EXPECT_TRUE(writeColumnCuttingRows(c, *sheet, row, serial, f, book, nullptr));
    EXPECT_TRUE(writeColumnStatisticsRow(c, *sheet, row, serial, f, f));
    ++row;
    EXPECT_TRUE(writeColumnEmbeddedParts(c, *sheet, row, serial, f, f));
    EXPECT_FALSE(c.listEmbeddedParts().empty());
}

TEST(ColumnExportThreads, TwoExportThreadsLeaveTheColumnAsTheStatisticsLeftIt)
{
    ColumnStack stack;
    auto c = stack.column(0, 0, 0);
    c->setSixFlags(1);
    c->regenerate();
    auto ring = getOrCreateRingRebarProperty("R1");
    ring->type = 0;
    c->setting->mRingTypeName = "R1";
    c->groupedObjects = {c.get()};
    c->collectRebarStatistics();
    const std::string before = columnDigest(*c);
    ASSERT_FALSE(c->rebarGroupRecords.empty());

    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::thread a([&] { exportOnce(*c, doc); });
    std::thread b([&] { exportOnce(*c, doc); });
    a.join();
    b.join();
    EXPECT_EQ(columnDigest(*c), before);
    exportOnce(*c, doc);
    EXPECT_EQ(columnDigest(*c), before);
    getPropertyLibrary(kPropertyRingRebar).clear();
}

}  // namespace
}  // namespace zel
