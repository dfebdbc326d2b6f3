// The column and stair statistics tables of the overview drawing: chunks, rows, totals, widths.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>

#include "../../column/bars/ColumnStackFixture.h"
#include "drawing/MemberFloorOrder.h"
#include "drawing/column/ColumnStatisticsTables.h"
#include "drawing/stair/StairStatisticsTables.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "foundation/DxfTable.h"
#include "layout/baseExportDataSet.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"

namespace zel {
namespace {

using testing::ColumnStack;

// Indexes the cells by (row, column) so the tests can look them up by position. The pointers are
// borrowed from the table, so the map must not be read after the table is gone. If two cells
// shared a position, the later one would win; a position without a cell makes at() throw, which
// fails the test.
std::map<std::pair<int, int>, const DxfCell*> cellsOf(const DxfTable& table)
{
    std::map<std::pair<int, int>, const DxfCell*> out;
    for (const auto& c : table.cells)
        out[{c->row, c->column}] = c.get();
    return out;
}

TEST(ColumnStatisticsTables, ChunksOfThirtyTheLastUpToThirtyOne)
{
    ColumnStack stack;
    struct Case {
        int groups;
        std::vector<size_t> rows;  // data rows per table
    };
    // A table takes 30 groups, but a remainder of 31 stays together. So 31 groups fill one table,
    // 32 split into 30 and 2, and 61 split into 30 and 31.
    for (const Case& k : {Case{30, {30}}, Case{31, {31}}, Case{32, {30, 2}}, Case{61, {30, 31}}}) {
        std::vector<baseExportDataSet> groups(size_t(k.groups));
        for (auto& g : groups) {
            auto c = stack.column(0, 0, 0);
            c->volume = 0.1f;
            // One member per group makes the total count equal to the number of groups, which the
            // last check of the loop relies on.
            g.members = {c};
        }
        std::vector<std::shared_ptr<DxfTable>> tables;
        buildColumnStatisticsTables(groups, tables, nullptr, "");
        // Stops here on a wrong table count, because the loop below indexes k.rows by table and
        // back() needs at least one table.
        ASSERT_EQ(tables.size(), k.rows.size()) << k.groups;
        for (size_t t = 0; t < tables.size(); ++t) {
            const bool last = t + 1 == tables.size();
            // Two heading rows stand above the data, and just the last table has a total row. For
            // 61 groups the heights number 30 + 2 = 32 and then 31 + 2 + 1 = 34.
            EXPECT_EQ(tables[t]->rowHeights.size(), k.rows[t] + 2 + (last ? 1 : 0));
        }
        // Serial numbers run on; the totals sum every group.
        const auto lastCells = cellsOf(*tables.back());
        const int totalRow = int(k.rows.back()) + 2;
        // Row 2 is the first data row. With 61 groups the last table holds 31 of them, so it
        // starts at serial 61 - 31 + 1 = 31.
        EXPECT_EQ(lastCells.at({2, 0})->text, std::to_string(k.groups - int(k.rows.back()) + 1));
        EXPECT_EQ(lastCells.at({totalRow, 0})->text, "总计");
        // The label covers columns 0 to 5, so the summed member count stands in column 6.
        EXPECT_EQ(lastCells.at({totalRow, 0})->columnSpan, 6);
        EXPECT_EQ(lastCells.at({totalRow, 6})->text, std::to_string(k.groups));
    }
}

TEST(ColumnStatisticsTables, RowValuesAndTitle)
{
    ColumnStack stack(3);
    baseExportDataSet g;
    // Four columns in one group share a single data row, so the expected values are sums over the
    // members and not those of one column.
    for (const char* name : {"1", "2", "3", "4"}) {
        auto c = stack.column(0, 0, 0);
        c->name = name;
        c->volume = 0.435f;
        g.members.push_back(c);
    }
    std::vector<std::shared_ptr<DxfTable>> tables;
    buildColumnStatisticsTables({g}, tables, nullptr, "(第3层)");
    ASSERT_EQ(tables.size(), 1u);
    const auto cells = cellsOf(*tables[0]);
    EXPECT_EQ(cells.at({0, 0})->text, "柱统计一览表(第3层)");
    EXPECT_EQ(cells.at({2, 2})->text, "C30");
    EXPECT_EQ(cells.at({2, 6})->text, "4");
    // 4 x 0.435 = 1.74. The next column is 2.5 times that, 4.35, and has three decimals instead of
    // four.
    EXPECT_EQ(cells.at({2, 7})->text, "1.7400");
    EXPECT_EQ(cells.at({2, 8})->text, "4.350");
    // With one data row in row 2 the totals are in row 3, where the same sums are given to one
    // decimal.
    EXPECT_EQ(cells.at({3, 7})->text, "1.7");
    EXPECT_EQ(cells.at({3, 8})->text, "4.4");
    EXPECT_FLOAT_EQ(tables[0]->rowHeights[2], 300.0f);  // four names

    // The builder appends to the vector, so it is emptied first. No groups must give no table at
    // all, not even one with headings alone.
    tables.clear();
    buildColumnStatisticsTables({}, tables, nullptr, "");
    EXPECT_TRUE(tables.empty());
}

TEST(ColumnStatisticsTables, MembersWithoutFloorGoLastAndAreCounted)
{
    ColumnStack stack(2);
    auto a = stack.column(1, 0, 0), b = stack.column(0, 0, 0);
    // Made without being added to a floor, unlike a and b, which the stack puts on floors 1 and 0.
    auto loose = makeObject<Column2>();
    a->name = "7";
    b->name = "5";
    // The list starts with the floorless member and has the floors in reverse, so the sort has to
    // move both ends. The raw pointers stay valid because the shared pointers above own the
    // objects.
    std::vector<BaseObject*> members{loose.get(), a.get(), b.get()};
    int missing = 0;
    sortMembersByFloor(members, &missing);
    EXPECT_EQ(members, (std::vector<BaseObject*>{b.get(), a.get(), loose.get()}));
    EXPECT_EQ(missing, 1);
    baseExportDataSet g;
    g.members = {loose, a};
    std::vector<std::shared_ptr<DxfTable>> tables;
    // Reset so that the 1 left by the sort cannot pass for the builder's own count.
    missing = 0;
    buildColumnStatisticsTables({g}, tables, nullptr, "", &missing);
    EXPECT_EQ(missing, 1);
    // A member without a floor is counted but does not keep its group's table from being built.
    ASSERT_EQ(tables.size(), 1u);
}

// A stair on floor 0 with two flights, and one piece of each flight in index order. The flights
// are raw pointers into the stair's objects, so a test that lets the stair go must first take a
// shared pointer to the flight it still needs.
struct TwoFlights {
    ColumnStack stack;
    std::shared_ptr<Stair> stair = makeObject<Stair>();
    std::vector<subStairStair*> flights;
    TwoFlights()
    {
        stack.floor(0).addChild(stair);
        stairSetting s = stair->getSetting();
        EXPECT_TRUE(s.setTotalHeight(3.0f));
        // With two flights this gives the width difference the first stair test expects: 2 x 0.05
        // / 2 = 0.05 m, or 50 mm.
        s.shaftOffset = 0.05f;
        s.cutFlightNum = 2;
        stair->applySetting(s);
        // Must come after the setting is applied and before the flights are collected, so that the
        // pointers kept below are to flights made from the new setting.
        stair->regenerateFromSetting();
        // One flight of each index (a flight cut into two panels has two pieces).
        for (subStairStair* f : stair->collectFlights(true))
            if (f->flightIndex == int32_t(flights.size())) {
                f->buildFlightMesh(false, false, false, nullptr, nullptr, nullptr, true);
                // Adding a flight also moves the wanted index on: with one flight kept, a second
                // piece of index 0 is passed over and index 1 is taken next. This needs the
                // flights to arrive in rising index order.
                flights.push_back(f);
            }
    }
};

TEST(StairStatisticsTables, WidthsLengthsAndFloorColumn)
{
    TwoFlights t;
    ASSERT_EQ(t.flights.size(), 2u);
    const subStairStair& f0 = *t.flights[0];
    const subStairStair& f1 = *t.flights[1];
    EXPECT_EQ(f0.flightIndex, 0);
    EXPECT_EQ(f1.flightIndex, 1);
    // Widths differ by 2 x shaftOffset / cutFlightNum.
    EXPECT_EQ(stairPanelWidthMm(f0) - stairPanelWidthMm(f1), 50);
    EXPECT_GT(stairFlightLengthMm(f0), 0);

    std::vector<baseExportDataSet> groups(2);
    groups[0].members = {std::static_pointer_cast<BaseObject>(t.flights[0]->shared_from_this())};
    groups[1].members = {std::static_pointer_cast<BaseObject>(t.flights[1]->shared_from_this())};
    std::vector<std::shared_ptr<DxfTable>> tables;
    buildStairStatisticsTables(groups, tables, "", nullptr);
    ASSERT_EQ(tables.size(), 1u);
    // Without a floor there is no storey column, which leaves eight columns.
    EXPECT_EQ(tables[0]->columnWidths.size(), 8u);
    auto cells = cellsOf(*tables[0]);
    // The table numbers flights from 1, so flightIndex 0 reads "1".
    EXPECT_EQ(cells.at({2, 2})->text, "1");
    EXPECT_EQ(cells.at({3, 2})->text, "2");
    EXPECT_EQ(cells.at({2, 4})->text, std::to_string(stairPanelWidthMm(f0)));
    EXPECT_EQ(cells.at({4, 0})->text, "总计");
    EXPECT_EQ(cells.at({4, 0})->columnSpan, 5);

    // Three storeys of 2.9 m give the range from 1 x 2.9 to 3 x 2.9, expected below as
    // 2.900-8.700.
    t.stack.floor(0).storeyCount = 3;
    t.stack.floor(0).storeyHeight = 2.9f;
    tables.clear();
    buildStairStatisticsTables(groups, tables, "(第1层)", &t.stack.floor(0));
    // Passing a floor inserts the storey column at index 3, so the total label spans six columns
    // instead of five.
    EXPECT_EQ(tables[0]->columnWidths.size(), 9u);
    // The old map points into tables that were just cleared, so it is replaced before the next
    // lookup.
    cells = cellsOf(*tables[0]);
    EXPECT_EQ(cells.at({2, 3})->text, "2.900-8.700");
    EXPECT_EQ(cells.at({3, 3})->text, "2.900-8.700");
    EXPECT_EQ(cells.at({4, 0})->columnSpan, 6);
}

TEST(StairStatisticsTables, NoPanelCountOrNoStairGivesAnEmptyWidth)
{
    TwoFlights t;
    ASSERT_FALSE(t.flights.empty());
    // This shared pointer keeps the flight alive when the stair is removed at the end of the test.
    auto flight = std::static_pointer_cast<subStairStair>(t.flights[0]->shared_from_this());
    stairSetting s = t.stair->getSetting();
    // The count divides the shaft offset in the width, so zero has no usable result and the width
    // is reported as -1. The stair is not regenerated, so the same flight is measured under the
    // new setting.
    s.cutFlightNum = 0;
    t.stair->applySetting(s);
    EXPECT_EQ(stairPanelWidthMm(*flight), -1);
    baseExportDataSet g;
    g.members = {flight};
    std::vector<std::shared_ptr<DxfTable>> tables;
    buildStairStatisticsTables({g}, tables, "", nullptr);
    // The -1 must not reach the drawing as a number.
    EXPECT_EQ(cellsOf(*tables[0]).at({2, 4})->text, "");
    // A volume that is not a number gives empty cells and stays out of the totals.
    flight->concreteVolume = std::numeric_limits<float>::quiet_NaN();
    tables.clear();
    buildStairStatisticsTables({g}, tables, "", nullptr);
    EXPECT_EQ(cellsOf(*tables[0]).at({2, 6})->text, "");
    // One data row puts the totals in row 3. The sum leaves out the only volume and stays at zero
    // instead of turning into NaN.
    EXPECT_EQ(cellsOf(*tables[0]).at({3, 6})->text, "0.0");
    // The stair gone: no setting, no width.
    t.stack.floor(0).removeChild(t.stair.get(), false);
    t.stair.reset();
    EXPECT_EQ(stairPanelWidthMm(*flight), -1);
}

TEST(StatisticsTablesDxf, BuildingAndFloorTablesReadBackByEzdxf)
{
    TwoFlights t;
    std::vector<baseExportDataSet> columnGroups(2), stairGroups(1);
    for (size_t i = 0; i < columnGroups.size(); ++i) {
        auto c = t.stack.column(0, float(i), 0);
        c->name = std::to_string(i + 1);
        c->volume = 0.25f;
        columnGroups[i].members = {c};
    }
    stairGroups[0].members = {std::static_pointer_cast<BaseObject>(t.flights[0]->shared_from_this())};
    std::vector<std::shared_ptr<DxfTable>> tables;
    buildColumnStatisticsTables(columnGroups, tables, nullptr, "");
    buildColumnStatisticsTables(columnGroups, tables, nullptr, "(第1层)");
    buildStairStatisticsTables(stairGroups, tables, "(第1层)", &t.stack.floor(0));
    // The three calls append to one vector: columns of the building, columns of the floor, stairs
    // of the floor.
    ASSERT_EQ(tables.size(), 3u);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "stats.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    float y = 0;
    for (auto& table : tables) {
        table->origin = VORN::Vector3(0, y, 0);
        writeDxfTable(*table, doc);
        // Stacks the tables downwards with a gap of 500, so that they do not overlap.
        y -= table->totalHeight() + 500.0f;
    }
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
            // The layout field is read just to step over it to the text.
            std::getline(ls, layout, '\t');
            std::getline(ls, text, '\t');
            ++texts[text];
        }
    }
    // Without an audit line in the output the string stays empty, and this fails too.
    EXPECT_EQ(audit, "audit\t0\t0") << raw;
    EXPECT_EQ(texts["柱统计一览表"], 1);
    EXPECT_EQ(texts["柱统计一览表(第1层)"], 1);
    EXPECT_EQ(texts["楼梯统计一览表(第1层)"], 1);
    EXPECT_EQ(texts["梯板序号(由下到上)"], 1);
    EXPECT_EQ(texts["总计"], 3);
    // Two columns of 0.25 are listed in both column tables, 2 x 2 = 4. Their totals, 2 x 0.25,
    // give the 0.5 checked next.
    EXPECT_EQ(texts["0.2500"], 4);
    EXPECT_GE(texts["0.5"], 2);  // the column volume totals (the stair row may give one more)
}

}  // namespace
}  // namespace zel
