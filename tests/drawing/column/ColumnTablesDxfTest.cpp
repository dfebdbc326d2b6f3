// A column's sheet tables written as DXF and read back by ezdxf (column_tables_readback.py):
// a clean audit, the tables stacked 72 units apart, the cell texts, the legend inserts; the file
// printed by LibreCAD where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "../../column/bars/ColumnStackFixture.h"
#include "ScriptRows.h"
#include "TestSupport.h"
#include "catalogue/RingRebarProperty.h"
#include "drawing/column/ColumnSheetTables.h"
#include "dxf/DXF_IO.h"
#include "layout/SheetElementLists.h"

namespace zel {
namespace {

using testing::ColumnStack;

using Rows = std::multimap<std::string, std::vector<std::string>>;

Rows readBack(const std::string& path, std::string& raw)
{
    return testsupport::readScriptRows("tests/drawing/column/column_tables_readback.py", path, raw);
}

// The stack's first column with all its bars, its hoops of the ring record "R1" (type 0), its bar
// statistics collected, and every element of the sheet switched on.
std::shared_ptr<Column2> sheetColumn(ColumnStack& stack)
{
    auto c = stack.column(0, 0, 0);
    c->setSixFlags(1);
    c->regenerate();
    auto ring = getOrCreateRingRebarProperty("R1");
    ring->type = 0;
    c->setting->mRingTypeName = "R1";
    c->groupedObjects = {c.get()};
    c->collectRebarStatistics();
    ColumnSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    return c;
}

TEST(ColumnTablesDxf, SheetTablesReadBackByEzdxfAndPrintedByLibreCad)
{
    ColumnStack stack;
    const std::shared_ptr<Column2> c = sheetColumn(stack);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "column.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    c->drawSheetTables(doc, VORN::Vector3(0, 0, 0));
    ASSERT_TRUE(doc.save()) << doc.lastError();

    std::string raw;
    const Rows rows = readBack(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second.at(0), "0") << raw;

    // Three table blocks on "PC-表格线", the second 1296 below the first (216, 216, 180, 36, 216,
    // 180, 180 and 72 apart).
    std::vector<std::pair<std::string, double>> tables;
    std::map<std::string, int> blockUse;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] == "*model" && f[5] == "PC-表格线")
            tables.emplace_back(f[1], std::stod(f[3]));
    }
    ASSERT_EQ(tables.size(), 3u) << raw;
    EXPECT_DOUBLE_EQ(tables[0].second, 0.0);
    EXPECT_DOUBLE_EQ(tables[1].second, -1296.0);
    EXPECT_LT(tables[2].second, tables[1].second - 72.0 - 432.0);

    // Texts of each table in its own block.
    std::map<std::string, std::set<std::string>> texts;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it)
        texts[it->second[0]].insert(it->second[1]);
    EXPECT_TRUE(texts[tables[0].first].count("总体参数表"));
    EXPECT_TRUE(texts[tables[0].first].count("构件数量统计表"));
    EXPECT_TRUE(texts[tables[0].first].count("600"));
    EXPECT_TRUE(texts[tables[1].first].count("钢筋明细表"));
    EXPECT_TRUE(texts[tables[1].first].count("Za1"));
    EXPECT_TRUE(texts[tables[1].first].count("1G1"));
    EXPECT_TRUE(texts[tables[1].first].count("单根长度|(mm)"));
    EXPECT_TRUE(texts[tables[2].first].count("预埋件明细表"));
    EXPECT_TRUE(texts[tables[2].first].count("吊环"));

    // The ring legend sits at (88.2, 57.6) of the first data row's legend cell (x 252, bottom at
    // 216 + 216 + 180 below the top), scale 0.054.
    bool ringLegend = false;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] == tables[2].first && f[1] == "liftRingSymbol") {
            ringLegend = true;
            EXPECT_EQ(f[2], "340.200");
            EXPECT_EQ(f[3], "-554.400");
            EXPECT_EQ(f[4], "0.054");
        }
    }
    EXPECT_TRUE(ringLegend) << raw;

    // Grid lines of table A: the outer frame spans 813.6 + 4 x 381.6 + 2 x 360 by 1,224.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto [it, end] = rows.equal_range("line"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] != tables[0].first)
            continue;
        for (int k : {1, 3}) {
            minX = std::min(minX, std::stod(f[size_t(k)]));
            maxX = std::max(maxX, std::stod(f[size_t(k)]));
        }
        for (int k : {2, 4}) {
            minY = std::min(minY, std::stod(f[size_t(k)]));
            maxY = std::max(maxY, std::stod(f[size_t(k)]));
        }
    }
    EXPECT_NEAR(maxX - minX, 3060.0, 0.01);
    EXPECT_NEAR(maxY - minY, 1224.0, 0.01);

    getPropertyLibrary(kPropertyRingRebar).clear();

    // A real CAD client prints it.
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::string pdf = (dir.path() / "column.pdf").string();
    std::string out;
    const int rc = testsupport::runProgram(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0) << out;
}

// The tables as a sheet draws them when its scale asks for a character height: every text of the
// three tables at that height, none lowered to fit a cell too narrow for it (the schedule's
// headings, the part list's long size texts), the bar sketches' length labels as high, and every
// value still there: a schedule row for each of the column's bar records, the part list's sizes
// whole (broken into lines at most).
TEST(ColumnTablesDxf, TablesAtTheSheetsCharacterHeightKeepEveryTextAtIt)
{
    ColumnStack stack;
    const std::shared_ptr<Column2> c = sheetColumn(stack);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "column.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    c->drawSheetTables(doc, VORN::Vector3(0, 0, 0), 60.0f);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    getPropertyLibrary(kPropertyRingRebar).clear();

    std::string raw;
    const Rows rows = readBack(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second.at(0), "0") << raw;
    std::set<std::string> tables, sketches;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        if (it->second[5] == "PC-表格线")
            (it->second[0] == "*model" ? tables : sketches).insert(it->second[1]);
    ASSERT_EQ(tables.size(), 3u) << raw;
    EXPECT_FALSE(sketches.empty()) << raw;
    std::multiset<std::string> texts;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it) {
        const auto& f = it->second;
        if (!tables.count(f[0]))
            continue;
        EXPECT_NEAR(std::stod(f.at(4)), 60.0, 1e-3) << f[1];
        std::string whole = f[1];
        whole.erase(std::remove(whole.begin(), whole.end(), '|'), whole.end());
        texts.insert(whole);
    }
    for (const RebarGroupRecord& record : c->rebarGroupRecords)
        if (record.bar && record.barClassCode != 56)
            EXPECT_TRUE(texts.count(record.legendCode)) << record.legendCode << "\n" << raw;
    DXF_IO scratch;
    ASSERT_TRUE(scratch.newDocument((dir.path() / "scratch.dxf").string(), false));
    ColumnPartRowLists lists;
    lists.document = &scratch;
    for (const ColumnPartRow& row : collectColumnPartRows(*c))
        lists.addRow(row);
    EXPECT_FALSE(lists.specTexts.empty());
    for (const std::string& size : lists.specTexts)
        if (!size.empty())
            EXPECT_TRUE(texts.count(size)) << size << "\n" << raw;
    // The sketches' labels: TEXT in the sketch blocks, inserted larger.
    double smallest = 1e9;
    std::map<std::string, double> sketchScale;
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        if (sketches.count(it->second[1]))
            sketchScale[it->second[1]] = std::stod(it->second[4]);
    for (const char* kind : {"text", "mtext"})
        for (auto [it, end] = rows.equal_range(kind); it != end; ++it)
            if (sketchScale.count(it->second[0]))
                smallest = std::min(smallest, std::stod(it->second.at(4)) * sketchScale[it->second[0]]);
    EXPECT_LT(smallest, 1e9) << "no sketch labels\n" << raw;
    EXPECT_GE(smallest, 60.0 - 1e-3) << raw;
}

}  // namespace
}  // namespace zel
