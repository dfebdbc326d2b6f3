// The wall's bar rows (the statistics step, sorted once by legend code), the bar schedule with a
// sketch per code, and the truss-bar table; written as DXF and read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <set>

#include "WallTestWalls.h"
#include "drawing/wall/WallRebarTables.h"
#include "dxf/DXF_IO.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarGroupRecord.h"
#include "rebar/walkingReinforcement.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

std::shared_ptr<RebarData> straightBar(float length, float radius)
{
    auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    SingleLine line;
    line.vertices = {SingleLine::Vertex(VORN::Vector3(0, 0, 0)), SingleLine::Vertex(VORN::Vector3(length, 0, 0))};
    bar->editShape().lines.push_back(line);
    bar->assignRadius(radius);
    return bar;
}

RebarGroupRecord row(const std::string& code, std::shared_ptr<RebarData> bar, int count = 1)
{
    RebarGroupRecord r;
    r.legendCode = code;
    r.bar = std::move(bar);
    r.count = count;
    r.barClassCode = 11;
    return r;
}

}  // namespace

TEST(WallRebarTablesTest, CodesOrderByLeadingNumberTrailingNumberThenLetters)
{
    // The trailing number decides before the letters: 1Zb2 comes before 1Za10.
    const std::vector<std::string> sorted{"1Za2", "1Zb2", "1Za10", "2Zb1", "3LM1", "通气孔"};
    std::vector<RebarGroupRecord> rows;
    for (const char* code : {"通气孔", "2Zb1", "1Za10", "3LM1", "1Zb2", "1Za2"})
        rows.push_back(row(code, nullptr));
    std::stable_sort(rows.begin(), rows.end(), rebarCodeLess);
    std::vector<std::string> codes;
    for (const auto& r : rows)
        codes.push_back(r.legendCode);
    EXPECT_EQ(codes, sorted);
}

TEST(WallRebarTablesTest, StatisticsOfTheWorkedWallAreSortedOnceAndDrawingOnlyReads)
{
    auto wall = windowWall(true);
    wall->collectRebarStatistics(false);
    const auto& rows = wall->statistics.barRows;
    ASSERT_GT(rows.size(), 5u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), rebarCodeLess));
    std::set<int32_t> classes;
    for (const auto& r : rows) {
        ASSERT_TRUE(r.bar);
        EXPECT_EQ(r.barClassCode, r.bar->barClassCode);
        classes.insert(r.barClassCode);
    }
    // Body vertical bars, sleeve bars, edge-member and under-window bars all got their codes.
    for (int32_t c : {11, 12, 28})
        EXPECT_TRUE(classes.count(c)) << c;
    EXPECT_EQ(wall->statistics.centreLines.size(), 1u);
    EXPECT_FLOAT_EQ(wall->statistics.centreLines[0].first.x, 2.5f);
    // The two horizontal cut lines, under the top and over the bottom, the higher first.
    ASSERT_EQ(wall->statistics.edgeDimLines.size(), 2u);
    EXPECT_GT(wall->statistics.edgeDimLines[0].first.y, wall->statistics.edgeDimLines[1].first.y);
    EXPECT_FLOAT_EQ(wall->statistics.edgeDimLines[1].first.y, wall->mainSetting->onsiteHeight_bottom_main + 0.1f);

    const std::string before = wallDigest(*wall);
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument("unused.dxf", false));
    wall->drawRebarTables(doc, VORN::Vector3(0, 0, 0));
    EXPECT_EQ(wallDigest(*wall), before);
}

TEST(WallRebarTablesTest, TrussRowsGroupByChordAndLength)
{
    auto wall = windowWall(false);
    auto flats = wall->subWallsOfKind(subwall_base::kFlat);
    ASSERT_EQ(flats.size(), 2u);
    const auto addTruss = [](subwall_base* part, float length, float chordRadius) {
        auto* flat = static_cast<subwall_flat*>(part);
        flat->ensureRebarBatch(flat->wk, 0, false);
        auto truss = flat->wk->addWalkingReinforcement();
        truss->bars[0] = straightBar(length, chordRadius);
        truss->bars[1] = straightBar(length, 0.003f);
    };
    addTruss(flats[0], 2.0f, 0.004f);
    addTruss(flats[0], 2.0005f, 0.004f);
    addTruss(flats[1], 3.0f, 0.004f);
    addTruss(flats[1], 3.0f, 0.007f);   // same length, thicker chord: a row of its own
    addTruss(flats[1], 2.0f, 0.00725f);
    // T = (0.2 - 2 x 0.02 - 4 x 0.004) x 1000 = 144.
    const std::vector<TrussBarRow> rows = wall->collectTrussBarRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(rows[0].spec, "A144");
    EXPECT_NEAR(rows[0].length, 2.0f, 1e-6);
    EXPECT_EQ(rows[1].count, 1);
    EXPECT_EQ(rows[1].spec, "A144-1");
    EXPECT_EQ(rows[2].spec, "14-144");
    EXPECT_EQ(rows[3].spec, "14.5-144");
    // One truss bar weighs its chord and web lines.
    EXPECT_NEAR(rows[0].weight, double(RebarData::computeSteelWeight(0.004f, 2.0f)) +
                                    double(RebarData::computeSteelWeight(0.003f, 2.0f)), 1e-4);

    struct SpecCase {
        float radius;
        const char* spec;
    };
    for (const SpecCase& c : {SpecCase{0.004f, "A80"}, {0.005f, "B80"}, {0.006f, "E80"}, {0.007f, "14-80"},
                              {0.00725f, "14.5-80"}})
        EXPECT_EQ(trussSpecText(c.radius, 80), c.spec) << c.radius;
}

TEST(WallRebarTablesTest, ScheduleReadBackByEzdxf)
{
    auto wall = windowWall(false);
    auto& rows = wall->statistics.barRows;
    // Two entries of one code give one row; 47 rows in all put the last under a second heading.
    rows.push_back(row("1Za1", straightBar(1.5f, 0.01249f), 7));
    rows.push_back(row("1Za1", straightBar(2.5f, 0.01f), 9));
    rows.push_back(row("1Za2", straightBar(2.0f, 0.01f), 3));
    for (int i = 3; i <= 47; ++i)
        rows.push_back(row("2Zb" + std::to_string(i), straightBar(1.0f, 0.005f)));
    auto flat = static_cast<subwall_flat*>(wall->subWallsOfKind(subwall_base::kFlat).front());
    flat->ensureRebarBatch(flat->wk, 0, false);
    flat->wk->addWalkingReinforcement()->bars[0] = straightBar(2.0f, 0.004f);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "wall_schedule.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    wall->drawRebarTables(doc, VORN::Vector3(0, 0, 0));
    ASSERT_TRUE(doc->save()) << doc->lastError();

    std::string raw;
    const ReadBack back = readBackDxf(path, raw);
    ASSERT_FALSE(back.empty()) << raw;
    EXPECT_EQ(back.find("audit")->second.at(0), "0") << raw;
    std::string schedule;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model" && it->second[5] == "参数表")
            schedule = it->second[1];
    ASSERT_FALSE(schedule.empty()) << raw;

    std::multiset<std::string> texts;
    for (auto [it, end] = back.equal_range("mtext"); it != end; ++it)
        if (it->second[0] == schedule)
            texts.insert(it->second[1]);
    EXPECT_EQ(texts.count("编号"), 2u);  // the heading again over the 47th row
    EXPECT_EQ(texts.count("7"), 1u);     // the first entry of code 1Za1 gives its row
    EXPECT_EQ(texts.count("9"), 0u);
    // Diameters cut, not rounded, yet whole for float radii of whole diameters.
    EXPECT_EQ(texts.count("\xC2\x84" "24"), 1u) << raw;
    EXPECT_EQ(texts.count("\xC2\x84" "20"), 1u);
    EXPECT_EQ(texts.count("1500"), 1u);

    // Code bubbles: one block per code, inserted at scale 0.6 on "PC-dim1".
    const auto startsWith = [](const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; };
    for (const char* code : {"1Za1_", "1Za2_", "2Zb47_"}) {
        int defined = 0;
        for (auto [it, end] = back.equal_range("block"); it != end; ++it)
            defined += startsWith(it->second[0], code);
        EXPECT_EQ(defined, 1) << code;
    }
    int bubbles = 0;
    double lowestRow = 0, secondColumnX = 0;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == schedule && it->second[5] == "PC-dim1") {
            ++bubbles;
            EXPECT_EQ(it->second[4], "0.600");
            lowestRow = std::min(lowestRow, std::stod(it->second[3]));
            if (startsWith(it->second[1], "2Zb47_"))
                secondColumnX = std::stod(it->second[2]);
        }
    EXPECT_EQ(bubbles, 47);
    // A column to the left, clear of the first.
    EXPECT_LT(secondColumnX, -double(kRebarScheduleWidth) * 1000.0 + 150.0);

    // The truss-bar table under the lowest schedule row.
    bool title = false;
    for (auto [it, end] = back.equal_range("mtext"); it != end; ++it)
        if (it->second[1] == "桁架钢筋表") {
            title = true;
            EXPECT_LT(std::stod(it->second[3]), lowestRow);
        }
    EXPECT_TRUE(title) << raw;
}

// A schedule with a lowest line (the outer leaf's area or the sheet's bottom under it) continues
// in columns to its left before a row would reach below it, every code once, a heading over
// each column; none of its rows stands below the line.
TEST(WallRebarTablesTest, ScheduleContinuesLeftBeforeItsLowestLine)
{
    auto wall = windowWall(false);
    auto& rows = wall->statistics.barRows;
    rows.clear();
    std::set<std::string> codes;
    for (int i = 1; i <= 20; ++i) {
        rows.push_back(row("2Zb" + std::to_string(i), straightBar(1.0f, 0.005f)));
        codes.insert("2Zb" + std::to_string(i));
    }
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "wall_schedule.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    const float lowestY = -3.0f;  // room for the heading and eight rows of 0.3
    drawWallRebarTables(*wall, *doc, VORN::Vector3(0, 0, 0), lowestY);
    ASSERT_TRUE(doc->save()) << doc->lastError();

    std::string raw;
    const ReadBack back = readBackDxf(path, raw);
    ASSERT_FALSE(back.empty()) << raw;
    std::string schedule;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model" && it->second[5] == "参数表")
            schedule = it->second[1];
    ASSERT_FALSE(schedule.empty()) << raw;
    std::set<std::string> shown;
    std::set<long> columns;
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == schedule && it->second[5] == "PC-dim1") {
            const std::string code = it->second[1].substr(0, it->second[1].find('_'));
            EXPECT_TRUE(shown.insert(code).second) << code;
            // The bubble stands at its row's middle: the row's bottom 0.15 under it.
            EXPECT_GE(std::stod(it->second[3]) - 150.0, lowestY * 1000.0 - 0.5) << code;
            columns.insert(std::lround(std::stod(it->second[2])));
        }
    EXPECT_EQ(shown, codes);
    EXPECT_EQ(columns.size(), 3u);  // 8 + 8 + 4 rows
    EXPECT_EQ(columns.size() > 1 ? *columns.rbegin() - *std::next(columns.rbegin()) : 0,
              std::lround(kRebarColumnStep * 1000.0));
    size_t headings = 0;
    for (auto [it, end] = back.equal_range("mtext"); it != end; ++it)
        headings += it->second[0] == schedule && it->second[1] == "编号";
    EXPECT_EQ(headings, 3u);
}
