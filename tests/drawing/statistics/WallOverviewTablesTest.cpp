// The wall tables of the overview drawing on the returned table records: the statistics table
// with its name rows, formats and chunks, the order of bar numbers, and the batching list of a
// worked wall (bar rows, items, sleeves, built-ins, total row) with its table breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../wall/WallTestWalls.h"
#include "../../wall/builtin/BuiltInFixtures.h"
#include "DxfEntityPrints.h"
#include "OverviewFixtures.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "dxf/DXF_IO.h"
#include "dxf/RebarSketch.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/RebarGrades.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData.h"
#include "rebar/RebarGroupRecord.h"
#include "statistics/WallOverviewTables.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {
namespace {

using namespace overviewtest;

// Scope guard for the two property libraries, which are reached through a global accessor and so
// outlive a test. Each test that draws tables declares it first, so it is destroyed last, after
// the walls, and also when a failed ASSERT leaves the test early. Without it, records registered
// by one test, or added by the table code itself, would still be found by the next.
struct Catalogues {
    ~Catalogues()
    {
        getPropertyLibrary(kPropertyWallBuildIn).clear();
        getPropertyLibrary(kPropertyCableBox).clear();
    }
};

// Sizes are in metres: length 3.0, height 2.9, thickness 0.2. The statistics table prints them as
// 3000 and 200, and the height after taking off the on-site joints. The floor and the caller share
// ownership of the wall.
std::shared_ptr<Wall_prefab3D> wallOn(FloorLayer& floor, const std::string& name)
{
    auto wall = builtintest::makeWall(3.0f, 2.9f, 0.2f);
    floor.addChild(wall);
    wall->name = name;
    wall->verbatimName = 1;
    return wall;
}

// One group becomes one row of the statistics table. Members are shared pointers, so the same wall
// may be listed twice and then counts twice in the row.
baseExportDataSet wallGroup(const std::vector<std::shared_ptr<Wall_prefab3D>>& walls)
{
    baseExportDataSet set;
    for (const auto& w : walls)
        set.members.push_back(w);
    return set;
}

// Two points along y make the bar's length exactly the given one. Radius and length are in metres:
// 0.0045 and 2.5 show up in the batching list as diameter 9 and length 2500.
std::shared_ptr<RebarData> straightBar(float radius, float length)
{
    auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    bar->assignRadius(radius);
    bar->editShape().addPoint(VORN::Vector3(0, 0, 0));
    bar->editShape().addPoint(VORN::Vector3(0, length, 0));
    return bar;
}

// The bar may be null, which the worked wall uses for a position that writes no row. The grade
// index 2 set here is the one the worked wall's expected specification text is built from.
RebarGroupRecord record(const std::string& number, int32_t count, std::shared_ptr<RebarData> bar,
                        const std::string& name = "砼墙纵筋")
{
    RebarGroupRecord r;
    r.legendCode = number;
    r.count = count;
    r.bar = std::move(bar);
    r.gradeIndex = 2;
    r.lineIndex = 0;
    r.scheduleName = name;
    return r;
}

TEST(WallStatisticsTable, NamesFormatsAndTotals)
{
    Catalogues reset;
    auto first = floorNumbered(1), second = floorNumbered(2);
    std::vector<std::shared_ptr<Wall_prefab3D>> five;
    // Floors and numbers are deliberately out of order, so the expected "Q 2 12 1 3" can only come
    // from sorting: floor 1 gives Q, 2, 12 and floor 2 gives 1, 3. The first member, five.front(),
    // is therefore wall "3" of the second floor and not the first name printed.
    for (const auto& [floor, name] : std::vector<std::pair<FloorLayer*, std::string>>{
             {second.get(), "3"}, {first.get(), "12"}, {first.get(), "Q"}, {second.get(), "1"}, {first.get(), "2"}})
        five.push_back(wallOn(*floor, name));
    // Index 4 is expected to print as C40 in the row of this group.
    five.front()->mainSetting->concrete_Intensity = 4;
    auto pair = wallOn(*first, "20");
    pair->mainSetting->concrete_Intensity = 11;  // outside C20-C60: empty
    std::vector<std::shared_ptr<DxfTable>> tables;
    // The second group holds one wall twice: its name is printed once, yet it counts as two pieces
    // and two volumes. Both groups fit into a single table.
    makeWallStatisticsTables({wallGroup(five), wallGroup({pair, pair})}, tables, "(第1-2层)");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_EQ(textAt(t, 0, 0), "墙统计一览表(第1-2层)");
    EXPECT_EQ(rowTexts(t, 1), (std::vector<std::string>{"序号", "墙编号", "砼强度", "长(mm)", "宽(mm)", "高(mm)",
                                                        "总件数/件", "总体积(m3)", "总重量(t)"}));
    EXPECT_EQ(t.columnWidths, (std::vector<float>{200, 1500, 500, 500, 500, 500, 500, 500, 500}));
    // Five names, by floor and then by number (the letter name as -2): row 400; two of one name 200.
    EXPECT_EQ(t.rowHeights, (std::vector<float>{300, 200, 400, 200, 200}));
    // The cell helpers take the column first and then the row. Row 0 is the title, row 1 the
    // headings, so the first group is in row 2 and the second in row 3.
    EXPECT_EQ(textAt(t, 1, 2), "Q 2 12 1 3");
    EXPECT_EQ(textAt(t, 1, 3), "20");
    EXPECT_EQ(textAt(t, 2, 2), "C40");
    EXPECT_EQ(textAt(t, 2, 3), "");
    const subwall_mainSetting& m = *five.front()->mainSetting;
    // The height column shows the precast part: the wall height less the joints at its top and
    // bottom that are made on site.
    const float joints = m.onsiteHeight_upper_main + m.onsiteHeight_bottom_main;
    EXPECT_EQ(textAt(t, 3, 2), "3000");
    EXPECT_EQ(textAt(t, 4, 2), "200");
    EXPECT_EQ(textAt(t, 5, 2), std::to_string(std::lround((2.9f - joints) * 1000.0f)));
    EXPECT_EQ(textAt(t, 6, 2), "5");
    char v5[32], w5[32], v2[32], w2[32], vt[32], wt[32];
    // The texts are compared exactly, so the products below are formed in float and widened to
    // double only for printing. Forming them in double could change the last printed digit.
    const float volume = five.front()->getVolume(), weight = five.front()->getWeight();
    std::snprintf(v5, sizeof v5, "%.4f", double(volume * 5.0f));
    std::snprintf(w5, sizeof w5, "%.3f", double(weight * 0.001f * 5.0f));
    std::snprintf(v2, sizeof v2, "%.4f", double(pair->getVolume() * 2.0f));
    std::snprintf(w2, sizeof w2, "%.3f", double(pair->getWeight() * 0.001f * 2.0f));
    // The totals add the unrounded products of both groups and are then cut to one decimal; adding
    // the printed row values could round differently.
    std::snprintf(vt, sizeof vt, "%.1f", double(volume * 5.0f + pair->getVolume() * 2.0f));
    std::snprintf(wt, sizeof wt, "%.1f", double(weight * 0.001f * 5.0f + pair->getWeight() * 0.001f * 2.0f));
    // Checks the wall's own volume against length times thickness times reduced height, so the
    // formatted expectations do not rest on getVolume alone.
    EXPECT_NEAR(volume, 3.0 * 0.2 * (2.9 - joints), 1e-3);
    EXPECT_EQ(textAt(t, 7, 2), v5);
    EXPECT_EQ(textAt(t, 8, 2), w5);
    EXPECT_EQ(textAt(t, 7, 3), v2);
    EXPECT_EQ(textAt(t, 8, 3), w2);
    EXPECT_EQ(rowTexts(t, 4), (std::vector<std::string>{"总计", "<none>", "<none>", "<none>", "<none>", "<none>", "7",
                                                        vt, wt}));
    EXPECT_EQ(cellAt(t, 0, 4)->columnSpan, 6);
}

// Each parameter is a number of groups and the body rows expected in each table that results.
class WallStatisticsChunks : public testing::TestWithParam<std::pair<int, std::vector<int>>> {};

TEST_P(WallStatisticsChunks, TablesNumbersAndTheTotalsRow)
{
    Catalogues reset;
    const auto& [groups, rows] = GetParam();
    auto floor = floorNumbered(1);
    auto wall = wallOn(*floor, "1");
    // Every group is the same single wall, so the total piece count must equal the number of
    // groups.
    std::vector<baseExportDataSet> list(size_t(groups), wallGroup({wall}));
    std::vector<std::shared_ptr<DxfTable>> tables;
    makeWallStatisticsTables(list, tables, "");
    ASSERT_EQ(tables.size(), rows.size());
    // Runs on across the tables: with 32 groups the second table starts at 31, not at 1.
    int number = 0;
    for (size_t k = 0; k < tables.size(); ++k) {
        const bool last = k + 1 == tables.size();
        // Two heading rows come before the body, and the last table alone has the totals row after
        // it.
        EXPECT_EQ(int(tables[k]->rowHeights.size()), 2 + rows[k] + (last ? 1 : 0));
        for (int r = 0; r < rows[k]; ++r)
            EXPECT_EQ(textAt(*tables[k], 0, r + 2), std::to_string(++number));
        EXPECT_EQ(textAt(*tables[k], 0, rows[k] + 2), last ? "总计" : "<none>");
        if (last) {
            EXPECT_EQ(textAt(*tables[k], 6, rows[k] + 2), std::to_string(groups));
        }
    }
}

// The cases sit around the break at 30 rows. A single left-over row stays with the table before
// it, so 31 gives one table and 61 gives 30 and 31, while 32 leaves two rows and splits. No groups
// give no table at all, not even an empty one with totals.
INSTANTIATE_TEST_SUITE_P(Groups, WallStatisticsChunks,
                         testing::Values(std::make_pair(31, std::vector<int>{31}),
                                         std::make_pair(32, std::vector<int>{30, 2}),
                                         std::make_pair(61, std::vector<int>{30, 31}),
                                         std::make_pair(0, std::vector<int>{})));

TEST(WallBarNumbers, OrderOfNumberTexts)
{
    // Each list is in the expected order.
    const std::vector<std::vector<std::string>> orders = {
        {"1", "2", "10"},
        {"Q12", "12"},                        // equal first number, a trailing number before none
        {"1Za2", "1Za10", "2Zb1"},
        {"1-2", "1-10", "2-1"},
        {"9", "99999999999999999999999", "123456789012345678901234567890"},  // no overflow
        {"007", "7", "8"},                    // equal as numbers: then by text
        {"Q3", "3", "无编号", "通气孔"},      // texts without a digit last, by their bytes
        {"", "A", "B"},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.front());
        // Every ordered pair is tested, including a text with itself and each pair reversed, so an
        // error between distant entries shows as well. For example "1Za2" must come before
        // "1Za10": the leading numbers are equal and 2 is less than 10, although a plain text
        // comparison would put "1Za10" first.
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = 0; j < order.size(); ++j)
                EXPECT_EQ(compareRebarNumbers(order[i], order[j]), i < j) << order[i] << " / " << order[j];
    }
    // A strict weak order over a mixed set: irreflexive, asymmetric and transitive.
    const std::vector<std::string> all = {"1",  "2",   "10",   "Q12", "12", "1Za2", "1Za10", "2Zb1", "1-2",
                                          "007", "7",  "通气孔", "",    "A",  "Q3",   "3Q",    "12Q",  "0"};
    // Sorting with std::sort has undefined behaviour if the comparison breaks these laws. The mix
    // joins texts from the different lists above, so rules that hold within one list are also
    // tried against each other.
    for (const auto& a : all) {
        EXPECT_FALSE(compareRebarNumbers(a, a)) << a;
        for (const auto& b : all) {
            if (compareRebarNumbers(a, b)) {
                EXPECT_FALSE(compareRebarNumbers(b, a)) << a << " / " << b;
            }
            for (const auto& c : all) {
                if (compareRebarNumbers(a, b) && compareRebarNumbers(b, c)) {
                    EXPECT_TRUE(compareRebarNumbers(a, c)) << a << " / " << b << " / " << c;
                }
            }
        }
    }
}

TEST(WallBatchingList, SleeveRemarkTexts)
{
    // The remark gives whole millimetres. The first dimension is a radius in metres, so times 2000
    // makes it a diameter: 0.02 would read 40. The height is a full length and takes times 1000.
    for (const auto& [type, radius] : std::vector<std::pair<int32_t, float>>{{1, 0.008f}, {2, 0.007f}, {3, 0.01f}}) {
        auto plate = makeAnchorPlate();
        plate->type = type;
        plate->barRadius = radius;
        const long d = std::lround(double(AnchorPlate::dimension12For(radius, type, "")) * 2000.0);
        const long h = std::lround(double(plate->getSize()) * 1000.0);
        EXPECT_EQ(sleeveRemarkText(*plate), "外径:" + std::to_string(d) + "mm,总高度" + std::to_string(h) + "mm");
    }
}

TEST(WallBatchingList, WorkedWallRowsInTheirOrder)
{
    Catalogues reset;
    walltest::builtInRecord("XH1", 0);
    auto box = walltest::builtInRecord("FK1", 3);
    // Half sizes in metres: 0.1 and 0.15 become "200*300" in the remark, with the record's comment
    // added after a comma. The round hole below uses the x half size as its radius, so 0.05 reads
    // "D100".
    box->halfSize_x = 0.1f;
    box->halfSize_y = 0.15f;
    box->comment = "预留";
    auto round = walltest::builtInRecord("YK1", 2);
    round->halfSize_x = 0.05f;
    auto tie = walltest::builtInRecord("LJ1", 7);
    tie->comment = "";
    auto floor = floorNumbered(1);
    auto wall = walltest::windowWall(true);
    floor->addChild(wall);
    // Braces delimit formatting groups in DXF multiline text, so a name holding them must reach
    // the cell escaped, as checked at the end of this test.
    wall->name = "Y{Q}1";
    wall->verbatimName = 1;
    // The order differs from the expected one, which goes by kind: cable box, round hole, square
    // hole. XH1 occurs twice and must merge into one row with count 2. The last name has no record
    // registered in this test.
    for (const char* name : {"YK1", "XH1", "FK1", "XH1", "LJ1", "无此类型"})
        wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(0.5f, 1.2f), uint8_t(1), name));
    subwall_base* flat = wall->subWallsOfKind(subwall_base::kFlat).front();
    // Two equal plates of type 1 merge into one full-sleeve row with count 2, while the plate of
    // type 3 gets its own row under its name P9.
    walltest::addPlateBar(*flat, 1, "", 0.008f);
    walltest::addPlateBar(*flat, 1, "", 0.008f);
    walltest::addPlateBar(*flat, 3, "P9", 0.008f);
    // Bar positions 2, 10 and 1 (twice: the repeat is the same position), 12 and Q12; one without
    // a bar writes no row.
    wall->statistics.barRows = {record("2", 4, straightBar(0.0045f, 2.5f)), record("10", 2, straightBar(0.006f, 1.2f)),
                                record("1", 6, straightBar(0.004f, 0.8f)),  record("1", 6, straightBar(0.004f, 0.8f)),
                                record("12", 1, straightBar(0.005f, 1.0f)), record("Q12", 3, straightBar(0.005f, 1.0f)),
                                record("3", 1, nullptr)};

    DXF_IO doc;
    // Bar sketches are drawn straight into the document, so it has to exist before the tables are
    // made.
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    // The position is in metres and the table origin in millimetres, hence -5 here and -5000
    // below. The call moves x on by 20 for the table it makes, so a following call can go on to
    // the right.
    VORN::Vector3 position(0, -5, 0);
    makeWallBatchingListTables({wall.get()}, tables, doc, position, "");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_FLOAT_EQ(position.x, 20.0f);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_FLOAT_EQ(t.origin.y, -5000.0f);
    EXPECT_EQ(textAt(t, 0, 0), "构件配料单导出");
    EXPECT_EQ(rowTexts(t, 2), (std::vector<std::string>{"序号", "构件名称", "编号", "名称", "规格", "尺寸(MM)", "单位",
                                                        "数量", "单根重(kg)", "总重(kg)", "图形", "备注"}));
    std::vector<std::string> numbers, names;
    // The first three rows are title and headings. The running number counts every row after them,
    // the total row included, so the last entry collected in numbers is the total text and not a
    // position.
    for (int r = 3; r < int(t.rowHeights.size()); ++r) {
        EXPECT_EQ(textAt(t, 0, r), std::to_string(r - 2));
        numbers.push_back(textAt(t, 2, r));
        names.push_back(textAt(t, 3, r));
    }
    const std::string lifting = wall->embeddedPartCode();
    // Stops the test before begin() + 5 could run past the end of a shorter list.
    ASSERT_GE(numbers.size(), 5u);
    // Seven records give five rows: the repeated position 1 is written once and the record without
    // a bar is skipped.
    EXPECT_EQ(std::vector<std::string>(numbers.begin(), numbers.begin() + 5),
              (std::vector<std::string>{"1", "2", "10", "Q12", "12"}));
    // Bar row of position 2: 0.0045 m gives 9 mm; 2.5 m at 7850 kg/m3.
    const double single = 2.5 * 7850.0 * M_PI * 0.0045 * 0.0045;
    char s1[32], s4[32];
    // The total weight comes from the unrounded single weight. One bar weighs 1.24849 kg and
    // prints 1.248; four weigh 4.99395 kg and print 4.994, whereas four times the printed value
    // would be 4.992.
    std::snprintf(s1, sizeof s1, "%.3f", single);
    std::snprintf(s4, sizeof s4, "%.3f", 4 * single);
    EXPECT_EQ(rowTexts(t, 4), (std::vector<std::string>{"2", "<none>", "2", "砼墙纵筋", rebarGradeSymbolCad(2) + "9",
                                                        "2500", "根", "4", s1, s4, "<none>", "<none>"}));
    // After the bars: lifting items, through-holes, supports, opening items as the wall has them,
    // then two full sleeves, the other sleeve P9, the built-ins by kind.
    const std::vector<std::string> tail(numbers.begin() + 5, numbers.end());
    const std::vector<std::string> tailNames(names.begin() + 5, names.end());
    ASSERT_GE(tail.size(), 6u);
    EXPECT_EQ(tailNames.front(), "吊装埋件");
    EXPECT_EQ(tail.front(), lifting);
    // Turns the first entry of that name after the bars into its table row, adding the five bar
    // rows and the three heading rows: the lifting item at index 0 is in row 8. For a name that
    // does not occur, the result is one past the last row.
    const auto at = [&](const std::string& name) {
        return int(std::find(tailNames.begin(), tailNames.end(), name) - tailNames.begin()) + 5 + 3;
    };
    const int full = at("全灌浆套筒");
    EXPECT_EQ(textAt(t, 7, full), "2");
    EXPECT_EQ(textAt(t, 11, full).rfind("外径:", 0), 0u);
    EXPECT_EQ(textAt(t, 2, at("自定义浆套筒")), "P9");
    const int cable = at("线盒");
    EXPECT_EQ(textAt(t, 2, cable), "XH1");
    EXPECT_EQ(textAt(t, 7, cable), "2");
    EXPECT_EQ(textAt(t, 11, cable), "PVC线盒，86X86，高度100，接Φ20锁母");
    EXPECT_LT(full, cable);
    EXPECT_LT(cable, at("圆孔"));
    EXPECT_EQ(textAt(t, 11, at("圆孔")), "D100");
    EXPECT_LT(at("圆孔"), at("方孔"));
    EXPECT_EQ(textAt(t, 11, at("方孔")), "200*300，预留");
    // Only the end of the remark is compared, since the bar-row text follows whatever comes before
    // it.
    EXPECT_EQ(textAt(t, 11, at("承重拉结件（空腔墙用）")).substr(textAt(t, 11, at("承重拉结件（空腔墙用）")).size() -
                                                                std::string("，2列钢筋").size()),
              "，2列钢筋");
    // The cable-box record of XH1 was missing from its library: added with defaults.
    EXPECT_GE(getPropertyLibrary(kPropertyCableBox).indexOf("XH1"), 0);
    // The total row and the name cell over every row of the wall.
    const int last = int(t.rowHeights.size()) - 1;
    char total[128];
    // The weight is in kilograms, so times 0.001 gives the tonnes printed here, unlike the item
    // rows, which stay in kilograms.
    std::snprintf(total, sizeof total, "此构件总重：%.3fT,此构件总体积：%.3fm3", double(wall->getWeight()) * 0.001,
                  double(wall->getVolume()));
    EXPECT_EQ(textAt(t, 2, last), total);
    // The total text covers columns 2 to 11; the first two columns keep the running number and the
    // wall name.
    EXPECT_EQ(cellAt(t, 2, last)->columnSpan, 10);
    EXPECT_EQ(textAt(t, 1, 3), "Y\\{Q\\}1");
    // The name cell runs from row 3 through the total row, which makes last - 3 + 1 rows.
    EXPECT_EQ(cellAt(t, 1, 3)->rowSpan, last - 2);
}

// A threaded blind hole and a custom sleeve of one size: two rows, each counting its own plates.
TEST(WallBatchingList, BlindHolesKeepRowsApartFromSleevesOfTheirSize)
{
    Catalogues reset;
    auto floor = floorNumbered(1);
    auto wall = walltest::windowWall(true);
    floor->addChild(wall);
    subwall_base* flat = wall->subWallsOfKind(subwall_base::kFlat).front();
    // The sleeve is added first but its row is expected after the blind holes, so the order of
    // rows does not follow the order of adding.
    walltest::addPlateBar(*flat, 5, "P9", 0.008f);
    walltest::addPlateBar(*flat, 4, "M16", 0.008f);
    walltest::addPlateBar(*flat, 4, "M16", 0.008f);
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 position(0, 0, 0);
    makeWallBatchingListTables({wall.get()}, tables, doc, position, "");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    // -1 marks a row that was not found. The two ASSERTs below end the test before such a value is
    // used as a row index.
    int custom = -1, blind = -1;
    for (int r = 3; r < int(t.rowHeights.size()); ++r) {
        if (textAt(t, 3, r) == "自定义浆套筒")
            custom = r;
        if (textAt(t, 3, r) == "螺纹盲孔")
            blind = r;
    }
    ASSERT_GE(custom, 0);
    ASSERT_GE(blind, 0);
    EXPECT_EQ(textAt(t, 2, custom), "P9");
    EXPECT_EQ(textAt(t, 7, custom), "1");
    // The number column shows the fixed text LWMK and not the plate's own name M16.
    EXPECT_EQ(textAt(t, 2, blind), "LWMK");
    EXPECT_EQ(textAt(t, 7, blind), "2");
    EXPECT_LT(blind, custom);
}

TEST(WallBatchingList, WallsShareATableUntilItPassesTwentyFourRows)
{
    Catalogues reset;
    auto floor = floorNumbered(1);
    // Bare walls: bar rows and the total row only (20, 10 and 4 rows).
    const auto wallWithRows = [&](const std::string& name, int bars) {
        auto wall = wallOn(*floor, name);
        for (int i = 0; i < bars; ++i)
            wall->statistics.barRows.push_back(record(std::to_string(i + 1), 1, straightBar(0.005f, 1.0f)));
        return wall;
    };
    auto a = wallWithRows("a", 19), b = wallWithRows("b", 9), c = wallWithRows("c", 3);
    auto bare = wallOn(*floor, "d");
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    VORN::Vector3 position(0, 0, 0);
    // The limit is checked before a wall is added, and a wall is not split. After a, the table has
    // 20 rows, so b still joins and brings it to 30; that passes 24, so c opens the second table,
    // where the bare wall d follows it.
    makeWallBatchingListTables({a.get(), b.get(), c.get(), bare.get()}, tables, doc, position, "(第1层)");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->rowHeights.size(), 3u + 30u);
    EXPECT_EQ(cellAt(*tables[0], 1, 3)->rowSpan, 20);
    // Wall b starts after three heading rows and the 20 rows of a, in row 23.
    EXPECT_EQ(textAt(*tables[0], 1, 23), "b");
    EXPECT_EQ(cellAt(*tables[0], 1, 23)->rowSpan, 10);
    // Running numbers go on across the break: c has 31 to 34, and the total row of d is 35.
    EXPECT_EQ(textAt(*tables[1], 0, 3), "31");
    EXPECT_EQ(textAt(*tables[1], 1, 3), "c");
    // A wall without any bar, sleeve or item still has its total row and name cell.
    EXPECT_EQ(textAt(*tables[1], 1, 7), "d");
    EXPECT_EQ(cellAt(*tables[1], 1, 7)->rowSpan, 1);
    EXPECT_EQ(textAt(*tables[1], 0, 7), "35");
    // The second table stands 20 m to the right of the first, written in millimetres.
    EXPECT_FLOAT_EQ(tables[1]->origin.x, 20000.0f);
    EXPECT_EQ(textAt(*tables[1], 0, 0), "构件配料单导出(第1层)");
    for (const auto& t : tables)
        expectCellsTileTheGrid(*t);
    // Results are appended to the vector, so it is emptied first; it can then stay empty only if a
    // list without walls adds no table.
    tables.clear();
    makeWallBatchingListTables({}, tables, doc, position, "");
    EXPECT_TRUE(tables.empty());
}

TEST(WallBatchingList, ATallSketchGrowsItsRow)
{
    Catalogues reset;
    auto floor = floorNumbered(1);
    auto wall = wallOn(*floor, "w");
    // A bent bar with a long vertical leg needs more than 200 high in a 1.4 x 0.2 box.
    auto bent = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    // The shape steps 0.3 m sideways, 2 m up and 0.3 m sideways again, so it is far taller than
    // wide and the sketch column's width does not limit it first.
    bent->assignRadius(0.006f);
    bent->editShape().addPoint(VORN::Vector3(0, 0, 0));
    bent->editShape().addPoint(VORN::Vector3(0.3f, 0, 0));
    bent->editShape().addPoint(VORN::Vector3(0.3f, 2.0f, 0));
    bent->editShape().addPoint(VORN::Vector3(0.6f, 2.0f, 0));
    wall->statistics.barRows = {record("1", 2, bent), record("2", 2, straightBar(0.005f, 1.0f))};
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    DxfTable table;
    table.columnWidths = {200, 500, 500, 1000, 700, 700, 500, 500, 500, 500, 1400, 1800};
    // addWallBatchingRows appends to the table it is given, so the heading rows must be there
    // already. The widths are those of the twelve columns, with the sketch in the one of 1400.
    table.rowHeights = {300, 200, 200};
    int32_t rows = 0, start = 0;
    addWallBatchingRows(*wall, table, doc, rows, 1, start);
    // Both counters are passed by reference and move on by the rows written: two bars and the
    // total row. A caller can hand them on to the next wall.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(start, 3);
    ASSERT_EQ(table.rowHeights.size(), 6u);
    EXPECT_GT(table.rowHeights[3], 200.0f);
    // The straight bar keeps the default height, so the growth belongs to the row with the tall
    // sketch and not to the whole table.
    EXPECT_FLOAT_EQ(table.rowHeights[4], 200.0f);
}

// Rows of many walls drawn with one sketch cache (as the list draws them) against the same rows
// with every sketch drawn afresh: random bent and straight bars, shapes repeating across walls
// and rows at random heights give the same entities, bit for bit and in order, and the same
// row heights.
TEST(WallBatchingList, SketchesPlacedAgainDrawWhatFreshSketchesDraw)
{
    Catalogues reset;
    auto floor = floorNumbered(1);
    // A fixed seed gives the same sequence of raw numbers in each run, so a failure can be
    // repeated.
    std::mt19937 rng(6363);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<std::shared_ptr<RebarData>> shapes;
    for (int i = 0; i < 12; ++i) {
        auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
        // The remainder runs from 0 to 7, which gives radii of 4 to 11 mm.
        bar->assignRadius(0.004f + 0.001f * float(rng() % 8));
        const int legs = 1 + int(rng() % 4);
        VORN::Vector3 at(0, 0, 0);
        bar->editShape().addPoint(at);
        for (int k = 0; k < legs; ++k) {
            // Even legs run forward along x and odd legs go up or down along y, so a bar of one
            // leg is straight and the others bend at right angles without turning back in x.
            at += k % 2 == 0 ? VORN::Vector3(uniform(0.1f, 3.0f), 0, 0) : VORN::Vector3(0, uniform(-2.5f, 2.5f), 0);
            bar->editShape().addPoint(at);
        }
        shapes.push_back(bar);
    }
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int w = 0; w < 8; ++w) {
        auto wall = wallOn(*floor, "w" + std::to_string(w));
        const int bars = 1 + int(rng() % 9);
        // Rows draw from just twelve shared shapes, so the same shape tends to come up again
        // within a wall and across walls, which gives the cache something to reuse.
        for (int i = 0; i < bars; ++i)
            wall->statistics.barRows.push_back(
                record(std::to_string(i + 1), 1 + int(rng() % 4), shapes[rng() % shapes.size()]));
        walls.push_back(wall);
    }
    // Draws all walls into one document and one table. A null cache makes every sketch be drawn
    // afresh. The lambda returns nothing because a fatal ASSERT needs a void function, and such a
    // failure leaves the lambda, not the test.
    auto draw = [&](RebarSketchCache* sketches, DXF_IO& doc, DxfTable& table) {
        ASSERT_TRUE(doc.newDocument("unused.dxf", false));
        table.columnWidths = {200, 500, 500, 1000, 700, 700, 500, 500, 500, 500, 1400, 1800};
        table.rowHeights = {300, 200, 200};
        int32_t rows = 0, start = 0;
        for (const auto& wall : walls) {
            // Rows start at other heights: the same shapes are placed at many corners.
            table.rowHeights.push_back(float(50 + rng() % 400));
            addWallBatchingRows(*wall, table, doc, rows, 1, start, sketches);
        }
    };
    RebarSketchCache sketches;
    DXF_IO cached, fresh;
    DxfTable cachedTable, freshTable;
    // Both passes start from this one seed and so get the same extra row heights. Without the
    // second reseeding the tables would differ even if the cache worked correctly.
    const auto seed = rng();
    rng.seed(seed);
    draw(&sketches, cached, cachedTable);
    rng.seed(seed);
    draw(nullptr, fresh, freshTable);
    // If no sketch had been replayed, both passes would have drawn afresh and the comparison below
    // would prove nothing about the cache.
    EXPECT_GT(sketches.replayed(), 0u);
    const auto a = testsupport::entityPrints(cached), b = testsupport::entityPrints(fresh);
    // Equal sizes are required before the loop, which indexes both lists by the length of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "entity " << i;
    // Exact float equality is intended: a replayed sketch must make its row grow by precisely as
    // much as a fresh one.
    EXPECT_EQ(cachedTable.rowHeights, freshTable.rowHeights);
}

}  // namespace
}  // namespace zel
