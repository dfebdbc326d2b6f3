// The beam statistics and material-list tables built from plain groups and snapshots: chunks,
// serials and totals across tables, wrapped names and row heights, grades out of range, the
// material list's run-on, mark order, bar size texts, sketch heights and name cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

#include "TestSupport.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "rebar/RebarData.h"

using namespace zel;

namespace {

const DxfCell* cellAt(const DxfTable& t, int column, int row)
{
    for (const auto& c : t.cells)
        if (c->column == column && c->row == row)
            return c.get();
    return nullptr;
}

std::string textAt(const DxfTable& t, int column, int row)
{
    const DxfCell* c = cellAt(t, column, row);
    return c ? c->text : "<none>";
}

BeamStatisticsGroup group(const std::vector<std::string>& names, int count = 1, float volume = 0.5f,
                          float weight = 1000.0f)
{
    BeamStatisticsGroup g;
    g.names = names;
    g.count = count;
    g.concreteGrade = 2;
    g.lengthMm = 6000;
    g.widthMm = 300;
    g.heightMm = 600;
    g.volume = volume;
    g.weight = weight;
    return g;
}

BeamRebarTableRow barRow(const std::string& mark, int grade = 2, float radius = 0.008f, float length = 2.0f,
                         int count = 2)
{
    BeamRebarTableRow r;
    r.category = 57;
    r.firstBar = std::make_shared<RebarData>();
    r.mark = mark;
    r.scheduleName = "纵筋";
    r.grade = grade;
    r.radius = radius;
    r.lineLength = length;
    r.count = count;
    return r;
}

BeamSheetSnapshot beamWithRows(const std::string& name, int bars, int parts = 0)
{
    BeamSheetSnapshot s;
    s.qualifiedName = name;
    for (int i = 0; i < bars; ++i)
        s.barRows.push_back(barRow("Z" + std::to_string(i + 1)));
    for (int i = 0; i < parts; ++i)
        s.parts.push_back({"P" + std::to_string(i), "吊环", "直径12", i});
    return s;
}

}  // namespace

TEST(BeamListTablesTest, DecimalsHalfAwayFromZeroAsPythonDecimal)
{
    // Python's decimal, ROUND_HALF_UP on the stored binary value of the float.
    const std::vector<float> values{1.23456f, 0.0005f, 2.0005f, 0.1234f * 3, 4.96f, 1.0f / 3, 12345.6785f, 0.0f, 2.3455f, 0.0625f, 7.0015f};
    std::string script =
        "import decimal,struct,sys\n"
        "for a in sys.argv[1:]:\n"
        "  v=struct.unpack('f',struct.pack('f',float(a)))[0]\n"
        "  print(decimal.Decimal(v).quantize(decimal.Decimal('0.001'),rounding=decimal.ROUND_HALF_UP))\n";
    std::vector<std::string> argv{testsupport::debianPython(), "-c", script};
    for (float v : values) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", double(v));
        argv.push_back(buf);
    }
    std::string out;
    ASSERT_EQ(testsupport::runProgram(argv, &out), 0);
    std::string ours;
    for (float v : values)
        ours += formatDecimals(v, 3) + "\n";
    EXPECT_EQ(ours, out);
    EXPECT_EQ(formatDecimals(1.23456f, 3), "1.235");
    EXPECT_EQ(formatDecimals(0.0005f, 3), "0.001");
}

TEST(BeamListTablesTest, UnitWeightMatchesTheNominalMassPerMetre)
{
    // GB/T 1499.2: 0.00617 x d^2 kg/m (d in mm); the list's 7850 x pi x r^2 x L.
    for (int d : {6, 8, 10, 12, 16, 20, 25, 32}) {
        const float r = float(d) / 2000.0f;
        const float unit = rebarWeightFactor() * rebarSteelDensity() * 1.0f * 3.14159265f * r * r;
        EXPECT_NEAR(unit, 0.00617f * float(d * d), 0.00617f * float(d * d) * 0.002f) << d;
    }
}

TEST(BeamListTablesTest, StatisticsChunksSerialsAndTotals)
{
    for (int n : {30, 31}) {
        std::vector<BeamStatisticsGroup> groups;
        for (int i = 0; i < n; ++i)
            groups.push_back(group({"B" + std::to_string(i)}, 2, 0.5f, 1000.0f));
        std::vector<std::shared_ptr<DxfTable>> tables;
        buildBeamStatisticsTables(groups, tables, "");
        if (n == 30) {
            ASSERT_EQ(tables.size(), 1u);
            EXPECT_EQ(tables[0]->rowHeights.size(), 33u);
            EXPECT_EQ(textAt(*tables[0], 0, 32), "总计");
            EXPECT_EQ(cellAt(*tables[0], 0, 32)->columnSpan, 6);
            EXPECT_EQ(textAt(*tables[0], 6, 32), "60");
            EXPECT_EQ(textAt(*tables[0], 7, 32), "30.0");
            EXPECT_EQ(textAt(*tables[0], 8, 32), "60.0");
        } else {
            ASSERT_EQ(tables.size(), 2u);
            EXPECT_EQ(tables[0]->rowHeights.size(), 32u);  // no total row on the first
            EXPECT_EQ(textAt(*tables[0], 0, 31), "30");
            ASSERT_EQ(tables[1]->rowHeights.size(), 4u);
            EXPECT_EQ(textAt(*tables[1], 0, 2), "31");
            EXPECT_EQ(textAt(*tables[1], 6, 3), "62");  // totals over all 31 groups
            EXPECT_EQ(textAt(*tables[1], 7, 3), "31.0");
        }
        EXPECT_EQ(textAt(*tables[0], 0, 0), "梁统计一览表");
        EXPECT_EQ(cellAt(*tables[0], 0, 0)->columnSpan, 9);
        EXPECT_EQ(textAt(*tables[0], 8, 1), "总重量(t)");
        EXPECT_EQ(tables[0]->columnWidths, (std::vector<float>{200, 1500, 500, 500, 500, 500, 500, 500, 500}));
    }
    std::vector<std::shared_ptr<DxfTable>> none;
    buildBeamStatisticsTables(std::vector<BeamStatisticsGroup>{}, none, "");
    EXPECT_TRUE(none.empty());
}

TEST(BeamListTablesTest, StatisticsRows)
{
    std::vector<BeamStatisticsGroup> groups{
        group({"KL1", "KL1"}, 2, 0.1234f, 2480.0f),
        group({"A", "B", "C"}),
        group({"0123456789", "1123456789", "2123456789", "3123456789", "4123456789"}, 5),
        group({"X"}),
    };
    groups[3].concreteGrade = 9;
    std::vector<std::shared_ptr<DxfTable>> tables;
    buildBeamStatisticsTables(groups, tables, "(第3层)");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    EXPECT_EQ(textAt(t, 0, 0), "梁统计一览表(第3层)");
    // Same name twice: shown once, count 2; volume and weight of both members.
    EXPECT_EQ(textAt(t, 1, 2), "KL1");
    EXPECT_EQ(textAt(t, 6, 2), "2");
    EXPECT_EQ(textAt(t, 7, 2), "0.2468");
    EXPECT_EQ(textAt(t, 8, 2), "4.960");
    EXPECT_EQ(textAt(t, 2, 2), "C30");
    EXPECT_EQ(textAt(t, 3, 2), "6000");
    // Five names of 10 bytes: two per line, the first line takes the remainder.
    EXPECT_EQ(textAt(t, 1, 4), "0123456789\\P1123456789 2123456789\\P3123456789 4123456789");
    EXPECT_EQ(textAt(t, 2, 5), "");  // grade index out of range
    EXPECT_EQ(t.rowHeights, (std::vector<float>{300, 200, 200, 300, 400, 200, 200}));
}

TEST(BeamListTablesTest, MarkOrderAndSizeText)
{
    std::vector<std::string> marks{"A10", "A2b", "A2", "B1", "A"};
    std::sort(marks.begin(), marks.end(), barRecordLessByMarkText);
    EXPECT_EQ(marks, (std::vector<std::string>{"A", "A2", "A2b", "A10", "B1"}));
    EXPECT_EQ(beamBarSizeText(2, 0.008f), rebarGradeSymbolCad(2) + "16");
    EXPECT_EQ(beamBarSizeText(6, 0.008f), rebarGradeSymbolCad(0) + "16\n(Q235)");
}

TEST(BeamListTablesTest, MaterialListRunsOnAcrossTables)
{
    // 20 + 7 rows close the first table at 27; the third beam opens the second at serial 28.
    const BeamSheetSnapshot a = beamWithRows("KL1", 20), b = beamWithRows("KL2", 5, 2), c = beamWithRows("KL3", 3);
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 cursor(1, 2, 0);
    buildBeamMaterialListTables({&a, &b, &c}, tables, nullptr, cursor, "");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_FLOAT_EQ(tables[0]->origin.x, 1000);
    EXPECT_FLOAT_EQ(tables[1]->origin.x, 21000);
    EXPECT_FLOAT_EQ(cursor.x, 41);
    EXPECT_EQ(tables[0]->rowHeights.size(), 30u);
    EXPECT_EQ(textAt(*tables[0], 0, 3), "1");
    EXPECT_EQ(textAt(*tables[1], 0, 3), "28");
    // The second beam's name spans its 5 bar rows and 2 part rows.
    const DxfCell* name = cellAt(*tables[0], 1, 23);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "KL2");
    EXPECT_EQ(name->rowSpan, 7);
    // Part rows: "个", the description under 备注, an empty 规格; the count-0 row is written.
    EXPECT_EQ(textAt(*tables[0], 6, 28), "个");
    EXPECT_EQ(textAt(*tables[0], 7, 28), "0");
    EXPECT_EQ(textAt(*tables[0], 11, 28), "直径12");
    EXPECT_EQ(textAt(*tables[0], 4, 28), "");
    EXPECT_EQ(textAt(*tables[0], 6, 3), "根");
    EXPECT_EQ(textAt(*tables[0], 0, 0), "构件配料单导出");
    EXPECT_EQ(cellAt(*tables[0], 5, 1)->columnSpan, 5);
    EXPECT_EQ(textAt(*tables[0], 10, 2), "图形");
}

TEST(BeamListTablesTest, MaterialListBigBeamAloneSketchesAndEmptyBeams)
{
    BeamSheetSnapshot big = beamWithRows("KL9", 30), empty = beamWithRows("E", 0), next = beamWithRows("KL10", 1);
    big.barRows[0].mark = "A10";
    big.barRows[1].mark = "A2b";
    big.barRows[2].mark = "A2";
    big.barRows[3].category = 74;  // the lifting-ring entry gives no row
    big.barRows[4].firstBar.reset();
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 cursor(0, 0, 0);
    std::vector<VORN::Vector3> corners;
    auto drawer = [&](const VORN::Vector3& p, float w, float h, RebarData*, int32_t) {
        EXPECT_FLOAT_EQ(w, 1.4f);
        EXPECT_FLOAT_EQ(h, 0.2f);
        corners.push_back(p);
        return corners.size() == 1 ? 0.35f : 0.1f;
    };
    buildBeamMaterialListTables({&big, &empty, &next}, tables, drawer, cursor, "(第1层)");
    ASSERT_EQ(tables.size(), 2u);
    const DxfTable& t = *tables[0];
    EXPECT_EQ(t.rowHeights.size(), 31u);  // 28 data rows in one table, never split
    EXPECT_EQ(t.rowHeights[3], 350.0f);    // the first sketch needs 0.35
    EXPECT_EQ(t.rowHeights[4], 200.0f);
    EXPECT_EQ(textAt(t, 2, 3), "A2");
    EXPECT_EQ(textAt(t, 2, 4), "A2b");
    EXPECT_EQ(textAt(t, 2, 5), "A10");
    // Sketch corners: right of columns 0-9, below the rows above (the first row raised to 350).
    ASSERT_GE(corners.size(), 2u);
    EXPECT_FLOAT_EQ(corners[0].x, 5.6f);
    EXPECT_FLOAT_EQ(corners[0].y, -0.7f);
    EXPECT_FLOAT_EQ(corners[1].y, -1.05f);
    // Unit and total weights of a 16 mm bar of 2 m.
    EXPECT_EQ(textAt(t, 8, 3), formatDecimals(7850.0f * 2.0f * 3.14159265f * 0.008f * 0.008f, 3));
    EXPECT_EQ(textAt(t, 5, 3), "2000");
    // The beam without rows has no name cell; the next beam starts the second table.
    for (const auto& c : tables[1]->cells)
        EXPECT_NE(c->text, "E");
    EXPECT_EQ(textAt(*tables[1], 1, 3), "KL10");
    EXPECT_EQ(textAt(*tables[1], 0, 3), "29");
    EXPECT_EQ(textAt(*tables[1], 0, 0), "构件配料单导出(第1层)");
}

// Sketch corners carried from row to row against summing every row above again: random corners,
// column widths and row heights (whole and fractional millimetres, a few huge), rows asked in
// rising order with repeats and restarts, the height of the row asked last raised in between.
TEST(BeamListTablesTest, SketchCornersCarriedMatchSummedAgain)
{
    std::mt19937 rng(6308);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto length = [&] {
        const float r = unit(rng);
        if (r < 0.5f)
            return float(int(unit(rng) * 2000.0f));
        if (r < 0.95f)
            return 3000.0f * unit(rng);
        return 1e7f * unit(rng);
    };
    for (int round = 0; round < 400; ++round) {
        DxfTable table;
        table.origin = VORN::Vector3(unit(rng) < 0.3f ? 0.0f : (unit(rng) - 0.5f) * 4e6f,
                                     unit(rng) < 0.3f ? 0.0f : (unit(rng) - 0.5f) * 4e6f, 0);
        const int columns = int(unit(rng) * 13.0f);
        for (int i = 0; i < columns; ++i)
            table.columnWidths.push_back(length());
        const int rows = 1 + int(unit(rng) * 60.0f);
        for (int i = 0; i < rows; ++i)
            table.rowHeights.push_back(length());
        MaterialListSketchCorners corners(table);
        int row = 0;
        for (int ask = 0; ask < 80; ++ask) {
            const float r = unit(rng);
            if (r < 0.1f)
                row = int(unit(rng) * float(rows));  // a restart anywhere
            else if (r < 0.8f)
                row = std::min(rows - 1, row + 1);
            else if (r < 0.9f)
                row = std::min(rows - 1, row + 2 + int(unit(rng) * 5.0f));
            const VORN::Vector3 a = corners.at(row), b = materialListSketchCornerFirstForm(table, row);
            ASSERT_EQ(std::bit_cast<uint32_t>(a.x), std::bit_cast<uint32_t>(b.x)) << round << " " << row;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.y), std::bit_cast<uint32_t>(b.y)) << round << " " << row;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.z), std::bit_cast<uint32_t>(b.z)) << round << " " << row;
            if (unit(rng) < 0.4f)
                table.rowHeights[size_t(row)] += length();  // the sketch grew its own row
        }
    }
    // An empty table: the corner itself.
    DxfTable empty;
    MaterialListSketchCorners corners(empty);
    const VORN::Vector3 a = corners.at(0), b = materialListSketchCornerFirstForm(empty, 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.x), std::bit_cast<uint32_t>(b.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.y), std::bit_cast<uint32_t>(b.y));
}
