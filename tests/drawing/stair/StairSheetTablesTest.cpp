// The sheet tables of a stair flight read back by ezdxf: the parameter row, the count rows per
// floor, the bar schedule and the embedded parts, and the switches that leave tables out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "StairSheetFixtures.h"
#include "drawing/stair/StairDetailSheet.h"
#include "dxf/DXF_IO.h"
#include "dxf/RebarSketch.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

using namespace zel;
using namespace zel::stairsheet;

namespace {

struct TableTexts {
    std::vector<std::pair<std::string, double>> texts;  // text, y
    std::vector<double> xs;                              // x of each text
    std::vector<double> heights;                         // character height of each text
    std::vector<bool> drawn;                             // in model space or an inserted block
    std::string raw;
    int count(const std::string& t) const
    {
        return int(std::count_if(texts.begin(), texts.end(), [&t](const auto& p) { return p.first == t; }));
    }
    double yOf(const std::string& t) const
    {
        for (const auto& p : texts)
            if (p.first == t)
                return p.second;
        return 1e9;
    }
};

TableTexts drawTables(subStairStair& flight, StairSheetContext& sheet)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "tables.dxf").string();
    DXF_IO doc;
    EXPECT_TRUE(doc.newDocument(path, false));
    sheet.flight = &flight;
    sheet.document = &doc;
    {
        std::lock_guard guard(flight.mutex);
        flight.drawSheetTables(sheet, doc);
    }
    EXPECT_TRUE(doc.save()) << doc.lastError();
    TableTexts out;
    const DxfRows rows = readStairDxf(path, out.raw);
    EXPECT_FALSE(rows.empty()) << out.raw;
    if (rows.empty())
        return out;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << out.raw;
    // Table block inserts in model space give each block's offset.
    std::map<std::string, double> blockX, blockY;
    std::set<std::string> inserted = {"*model"};
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        inserted.insert(it->second[1]);
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model") {
            blockX[it->second[1]] = std::stod(it->second[2]);
            blockY[it->second[1]] = std::stod(it->second[3]);
        }
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it) {
        const auto& f = it->second;
        const double y = std::stod(f[3]) + (blockY.count(f[0]) ? blockY[f[0]] : 0.0);
        out.texts.emplace_back(f[1], y);
        out.xs.push_back(std::stod(f[2]) + (blockX.count(f[0]) ? blockX[f[0]] : 0.0));
        out.heights.push_back(f.size() > 4 ? std::stod(f[4]) : 0.0);
        out.drawn.push_back(inserted.count(f[0]) > 0);
    }
    return out;
}

std::string fixed3(double v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", v);
    return t;
}

}  // namespace

TEST(StairSheetTables, ParameterAndCountRowsFollowTheGroup)
{
    BuildingRecord building;
    auto low = building.addFloor(2);
    auto high = building.addFloor(5);
    FlightFixture a = makeFlightFixture(FixtureFlight::Plain);
    FlightFixture b = makeFlightFixture(FixtureFlight::Plain);
    FlightFixture c = makeFlightFixture(FixtureFlight::Plain);
    low->addChild(a.stair);
    high->addChild(b.stair);
    high->addChild(c.stair);
    // 3 × (13 + 2) = 45 counted characters: three lines of 19, three of 18.
    a.flight->name = "AAAAAAAAAAAA1";
    b.flight->name = "AAAAAAAAAAAA2";
    c.flight->name = "{A}AAAAAAAAA3";
    for (FlightFixture* f : {&a, &b, &c})
        f->flight->prepareDrawingData();
    b.flight->flightIndex = 2;
    stairSetting s = a.stair->getSetting();
    s.concreteIntensity = 9;
    a.stair->applySetting(s);

    StairSheetContext sheet;
    sheet.identical = {c.flight, a.flight, b.flight};
    std::sort(sheet.identical.begin(), sheet.identical.end(), [](BaseObject* x, BaseObject* y) {
        return x->name < y->name;  // 1, 2 then {A}..3: floors low, high, high
    });
    const TableTexts t = drawTables(*a.flight, sheet);
    // Three names of the group on three lines; braces print as they are.
    EXPECT_EQ(t.count("AAAAAAAAAAAA1|AAAAAAAAAAAA2|{A}AAAAAAAAA3"), 1) << t.raw;
    EXPECT_EQ(t.count("1、3"), 1) << t.raw;
    EXPECT_EQ(t.count("未设置"), 1) << t.raw;
    // One count row per floor: storeys 1-2 and 3-7 with their elevations.
    EXPECT_EQ(t.count("1-2"), 1) << t.raw;
    EXPECT_EQ(t.count("3-7"), 1) << t.raw;
    const double e = high->topElevation();
    EXPECT_EQ(t.count(fixed3(e) + "-" + fixed3(e + 4.0 * high->storeyHeight)), 1) << t.raw;
    EXPECT_EQ(t.count("AAAAAAAAAAAA2|{A}AAAAAAAAA3"), 1) << t.raw;
    // Rows by position: three lines make the parameter row 450 high, two lines a count row 360
    // (titles and headers 216, separator 36, count headers and one-line rows 180); each text
    // stands in the middle of its cell.
    EXPECT_NEAR(t.yOf("AAAAAAAAAAAA1|AAAAAAAAAAAA2|{A}AAAAAAAAA3"), -(216.0 + 216.0 + 450.0 / 2), 1.0) << t.raw;
    EXPECT_NEAR(t.yOf("构件数量统计表"), -(882.0 + 36.0 + 108.0), 1.0) << t.raw;
    EXPECT_NEAR(t.yOf("AAAAAAAAAAAA1"), -(882.0 + 36.0 + 216.0 + 180.0 + 90.0), 1.0) << t.raw;
    EXPECT_NEAR(t.yOf("AAAAAAAAAAAA2|{A}AAAAAAAAA3"), -(882.0 + 36.0 + 216.0 + 180.0 + 180.0 + 180.0), 1.0)
        << t.raw;
    // The bar schedule lists every entry, the embedded parts follow.
    EXPECT_EQ(t.count("钢筋明细表"), 1);
    EXPECT_EQ(t.count("预埋件明细表"), 1);
    std::map<std::string, int> names;
    for (const RebarGroupRecord& entry : a.flight->drawingData.schedule)
        ++names[entry.scheduleName];
    ASSERT_FALSE(names.empty());
    for (const auto& [name, n] : names)
        EXPECT_EQ(t.count(name), n) << name << "\n" << t.raw;
    EXPECT_LT(t.yOf("钢筋明细表"), t.yOf("构件数量统计表"));
    EXPECT_LT(t.yOf("预埋件明细表"), t.yOf("钢筋明细表"));
}

TEST(StairSheetTables, SwitchesAndEmptySchedules)
{
    FlightFixture a = flightWithoutSchedule();
    StairSheetContext sheet;
    sheet.identical = {a.flight};
    sheet.switches = {1, 0, 0, 1, 1, 1, 1};
    const TableTexts t = drawTables(*a.flight, sheet);
    // Only the bar schedule, from the origin: its title in the middle of the 216 high first row.
    EXPECT_EQ(t.count("总体参数表"), 0);
    EXPECT_EQ(t.count("预埋件明细表"), 0);
    EXPECT_NEAR(t.yOf("钢筋明细表"), -108.0, 1.0) << t.raw;
    EXPECT_EQ(t.count("编号"), 1);
    for (int32_t grade : {0, 8, 9, 12, -1})
        EXPECT_EQ(stairConcreteGradeText(grade), grade == 0    ? "C20"
                                                 : grade == 8  ? ">=60"
                                                 : grade == 9  ? "未设置"
                                                               : "");
}

TEST(StairSheetTables, ScheduleRowsHoldTheirSketchesAndTextsAtTheTablesHeight)
{
    // Every text of the tables prints at the sheet's character height, none lowered to fit a
    // narrow cell; each schedule row is as high as the sketch it draws (no higher than the height
    // the sketch gives, which can exceed its drawing by far) and never lower than its texts; the
    // rows follow each other under the title and header rows, the numbers in the middle of the
    // first column as its header.
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    f.prepareDrawingData();
    StairSheetContext sheet;
    sheet.identical = {&f};
    sheet.tableCharHeight = 74.0f;
    const TableTexts all = drawTables(f, sheet);
    ASSERT_FALSE(all.texts.empty()) << all.raw;
    for (size_t i = 0; i < all.texts.size(); ++i)
        if (all.drawn[i])
            EXPECT_NEAR(all.heights[i], 74.0, 1e-3) << all.texts[i].first << "\n" << all.raw;

    sheet.switches = {1, 0, 0, 1, 1, 1, 1};
    const TableTexts t = drawTables(f, sheet);
    std::vector<RebarGroupRecord> schedule = f.drawingData.schedule;
    std::stable_sort(schedule.begin(), schedule.end(), compareScheduleNumbers);
    ASSERT_FALSE(schedule.empty());
    double columnMiddle = 1e9;
    for (size_t i = 0; i < t.texts.size(); ++i)
        if (t.texts[i].first == "编号")
            columnMiddle = t.xs[i];
    DXF_IO scratch;
    ASSERT_TRUE(scratch.newDocument("unused.dxf", false));
    double top = -432.0;  // below the title and header rows
    for (const RebarGroupRecord& entry : schedule) {
        SCOPED_TRACE(entry.legendCode);
        RebarData copy(nullptr, RebarKind::Plain);
        copy.copyFrom(*entry.bar);
        copy.rebuildPending = false;
        RebarSketchResult sketch{0.0f, 0.0f};
        drawFramedRebarSketch(sketch, VORN::Vector3(0, 0, 0), 1.098f, 0.18f, 0, &copy, entry.lineIndex, scratch, {},
                              true, false);
        double y = 1e9;
        for (size_t i = 0; i < t.texts.size(); ++i)
            if (t.texts[i].first == entry.legendCode && std::abs(t.xs[i] - columnMiddle) < 1.0)
                y = t.texts[i].second;
        ASSERT_LT(y, top) << t.raw;
        const double height = 2 * (top - y);
        EXPECT_GE(height, 74.0);
        EXPECT_LE(height, std::max(180.0, double(sketch.first) * 1000.0 * 74.0 / 50.0) + 0.5);
        top -= height;
    }
}
