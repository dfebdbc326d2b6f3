// The slab panel tables of the overview drawing on the returned table records: the statistics,
// accessory and truss-bar tables of a small two-floor building worked by hand, their chunks, the
// bar cut table with its lifting-point rows and the batching list with its panel blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "OverviewFixtures.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/DXF_IO.h"
#include "foundation/NumberHelpers.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "statistics/SlabOverviewTables.h"

namespace zel {
namespace {

using namespace overviewtest;

const char* const kNote =
    "    说明：\\P    1、此处标准层，用户只需要在标准层的最底层建一层模型即可，余下的量统计BOM表会整合。"
    "(注：标准的定义和前面的楼层设置有关)";

// Kilograms of straight 8 mm bars of that total length (7850 kg/m3).
double kg8(double metres) { return metres * 7850.0 * M_PI * 0.004 * 0.004; }

struct LibraryReset {
    ~LibraryReset()
    {
        getPropertyLibrary(kPropertyCableBox).clear();
        getPropertyLibrary(kPropertyWaterStop).clear();
    }
};

// Two floors: "A" and "1" on the first, "2" on the second, all of the worked kind.
struct TwoFloors {
    std::shared_ptr<FloorLayer> first = floorNumbered(1), second = floorNumbered(2);
    std::shared_ptr<subPlate> p1 = panelOn(*first, "1"), pa = panelOn(*first, "A"), p2 = panelOn(*second, "2");
};

TEST(SlabStatisticsTable, WorkedGroupOfThreePanelsOnTwoFloors)
{
    LibraryReset reset;
    TwoFloors b;
    std::vector<std::shared_ptr<DxfTable>> tables;
    // The representative is the first member as given (panel 2); the names go by floor, then number
    // with the letter name as -2 before 1.
    makeSlabStatisticsTables({groupOf({b.p2, b.p1, b.pa})}, tables, nullptr, "");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_EQ(t.columnWidths.size(), 16u);
    EXPECT_FLOAT_EQ(sum(t.columnWidths), 9100.0f);
    // Title 300, header 200, the group of three names 300, totals 200, note 500.
    EXPECT_EQ(t.rowHeights, (std::vector<float>{300, 200, 300, 200, 500}));
    EXPECT_EQ(textAt(t, 0, 0), "叠合板统计一览表");
    EXPECT_EQ(cellAt(t, 0, 0)->columnSpan, 16);
    EXPECT_EQ(rowTexts(t, 1),
              (std::vector<std::string>{"序号", "构件名称", "实际跨度(mm)", "实际宽度(mm)", "预制板厚度(mm)",
                                        "面积(m2)/块", "体积(m3)/块", "钢筋(除桁架筋)重量(kg)/块",
                                        "桁架筋重量(kg)/块", "重量(t)/块", "总块数/块", "总面积(m2)", "总体积(m3)",
                                        "钢筋(除桁架筋)总重(kg)", "桁架筋总重(kg)", "板总重量(t)"}));

    // By hand: 3.6 m2 less the 0.3 x 0.3 opening and three 86 x 86 mm cable boxes = 3.487812 m2,
    // x 0.06 m = 0.209269 m3; bars 6 x 2.96 + 4 x 1.16 = 22.4 m of 8 mm.
    char bars[32], bars3[32], truss[32], truss3[32], tonnes[32], tonnes3[32];
    std::snprintf(bars, sizeof bars, "%.3f", kg8(22.4));
    std::snprintf(bars3, sizeof bars3, "%.3f", 3 * kg8(22.4));
    const double trussKg = double(subPlate::trussGroupWeight(b.p2->trusses));
    ASSERT_GT(trussKg, 0.0);
    std::snprintf(truss, sizeof truss, "%.3f", double(roundToDecimals(float(trussKg), 3)));
    std::snprintf(truss3, sizeof truss3, "%.3f", double(roundToDecimals(float(3 * trussKg), 3)));
    const double t1 = double(b.p2->getWeight(false, false)) * 0.001;
    std::snprintf(tonnes, sizeof tonnes, "%.3f", double(roundToDecimals(float(t1), 3)));
    std::snprintf(tonnes3, sizeof tonnes3, "%.3f", double(roundToDecimals(float(3 * t1), 3)));
    EXPECT_EQ(rowTexts(t, 2), (std::vector<std::string>{"1", "A 1 2", "3000", "1200", "60", "3.488", "0.209", bars,
                                                        truss, tonnes, "3", "10.463", "0.628", bars3, truss3,
                                                        tonnes3}));
    // Totals under the last six columns, "总计" over the ten before them.
    EXPECT_EQ(textAt(t, 0, 3), "总计");
    EXPECT_EQ(cellAt(t, 0, 3)->columnSpan, 10);
    EXPECT_EQ(textAt(t, 10, 3), "3");
    EXPECT_EQ(textAt(t, 11, 3), "10.463");
    EXPECT_EQ(textAt(t, 12, 3), "0.628");
    EXPECT_EQ(textAt(t, 13, 3), bars3);
    EXPECT_EQ(textAt(t, 0, 4), kNote);
    EXPECT_EQ(cellAt(t, 0, 4)->columnSpan, 16);
    EXPECT_EQ(cellAt(t, 0, 4)->alignment, 1);
    for (const auto& cell : t.cells)
        EXPECT_FLOAT_EQ(cell->offsetY, 20.0f) << cell->text;  // text height 20
}

TEST(SlabStatisticsTable, PerFloorTableHasTheCountColumn)
{
    LibraryReset reset;
    TwoFloors b;
    std::vector<std::shared_ptr<DxfTable>> tables;
    makeSlabStatisticsTables({groupOf({b.p1, b.pa})}, tables, nullptr, "(第1层)");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    EXPECT_EQ(textAt(t, 0, 0), "叠合板统计一览表(第1层)");
    EXPECT_EQ(t.columnWidths.size(), 17u);
    EXPECT_FLOAT_EQ(sum(t.columnWidths), 9900.0f);
    EXPECT_EQ(textAt(t, 4, 1), "每层块数/(块)");
    EXPECT_FLOAT_EQ(t.columnWidths[4], 800.0f);
    EXPECT_EQ(textAt(t, 5, 1), "预制板厚度(mm)");
    EXPECT_EQ(textAt(t, 4, 2), "2");
    EXPECT_EQ(textAt(t, 11, 2), "2");
    EXPECT_EQ(textAt(t, 1, 2), "A 1");
    EXPECT_EQ(t.rowHeights[2], 200.0f);  // two names
    EXPECT_EQ(cellAt(t, 0, 3)->columnSpan, 11);
    EXPECT_EQ(textAt(t, 11, 3), "2");
}

TEST(SlabStatisticsTable, ThicknessesAreWholeMillimetresAndAZeroThicknessHasNoArea)
{
    LibraryReset reset;
    // Products that lie just below the whole millimetre in double precision.
    const std::pair<float, const char*> cases[] = {{0.06f, "60"}, {0.08f, "80"}, {0.11f, "110"},
                                                   {0.07f, "70"}, {0.1305f, "130"}, {0.0f, "0"}};
    for (const auto& [thickness, text] : cases) {
        SCOPED_TRACE(thickness);
        auto floor = floorNumbered(1);
        auto panel = panelOn(*floor, "1");
        panel->thickness = thickness;
        std::vector<std::shared_ptr<DxfTable>> tables;
        makeSlabStatisticsTables({groupOf({panel})}, tables, nullptr, "");
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(textAt(*tables[0], 4, 2), text);
        if (thickness == 0.0f) {
            EXPECT_EQ(textAt(*tables[0], 5, 2), "0.000");
            EXPECT_EQ(textAt(*tables[0], 11, 3), "0.000");
        }
    }
}

TEST(SlabStatisticsTable, TitleFollowsTheFirstPanelOnlyAndNamesAreEscaped)
{
    LibraryReset reset;
    auto floor = floorNumbered(1);
    auto tc = panelOn(*floor, "{7}\\P", 2);
    auto plain = panelOn(*floor, "8");
    std::vector<std::shared_ptr<DxfTable>> tables;
    std::vector<baseExportDataSet> groups{groupOf({tc})};
    for (int i = 0; i < 31; ++i)
        groups.push_back(groupOf({plain}));
    makeSlabStatisticsTables(groups, tables, nullptr, "");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(textAt(*tables[0], 0, 0), "TC板统计一览表");
    EXPECT_EQ(textAt(*tables[1], 0, 0), "TC板统计一览表");
    EXPECT_EQ(textAt(*tables[0], 1, 2), "\\{7\\}\\\\P");
    // An empty list makes no table.
    tables.clear();
    makeSlabStatisticsTables({}, tables, nullptr, "");
    makeSlabAccessoryTables({}, tables, nullptr, "");
    EXPECT_TRUE(tables.empty());
}

// Chunks of the statistics and accessory tables: tables, group rows per table, the number of the
// last row, and the totals of all groups on the last table only.
struct ChunkCase {
    int groups;
    std::vector<int> rows;
};

class SlabTableChunks : public testing::TestWithParam<ChunkCase> {};

TEST_P(SlabTableChunks, StatisticsAndAccessoryTables)
{
    LibraryReset reset;
    const ChunkCase& c = GetParam();
    auto floor = floorNumbered(1);
    auto panel = panelOn(*floor, "5");
    std::vector<baseExportDataSet> groups;
    for (int i = 0; i < c.groups; ++i)
        groups.push_back(groupOf({panel, panel}));
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<std::shared_ptr<DxfTable>> tables;
        if (kind == 0)
            makeSlabStatisticsTables(groups, tables, nullptr, "");
        else
            makeSlabAccessoryTables(groups, tables, nullptr, "");
        ASSERT_EQ(tables.size(), c.rows.size());
        int number = 0;
        for (size_t k = 0; k < tables.size(); ++k) {
            const DxfTable& t = *tables[k];
            expectCellsTileTheGrid(t);
            const bool last = k + 1 == tables.size();
            const int n = c.rows[k];
            EXPECT_EQ(int(t.rowHeights.size()), 2 + n + (last ? 1 : 0) + 1);
            for (int r = 0; r < n; ++r)
                EXPECT_EQ(textAt(t, 0, r + 2), std::to_string(++number));
            EXPECT_EQ(textAt(t, 0, n + 2), last ? "总计" : kNote);
            EXPECT_EQ(t.rowHeights.back(), 500.0f);
            if (last && kind == 0) {
                EXPECT_EQ(textAt(t, 10, n + 2), std::to_string(2 * c.groups));
            }
            if (last && kind == 1) {  // three cable boxes a panel, two panels a group
                EXPECT_EQ(textAt(t, int(t.columnWidths.size()) - 2, n + 2), std::to_string(6 * c.groups));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, SlabTableChunks,
                         testing::Values(ChunkCase{1, {1}}, ChunkCase{30, {30}}, ChunkCase{31, {31}},
                                         ChunkCase{32, {30, 2}}, ChunkCase{60, {30, 30}}, ChunkCase{61, {30, 31}}));

TEST(SlabAccessoryTable, PlaceholderColumnsAndCountsOfTheWorkedPanel)
{
    LibraryReset reset;
    TwoFloors b;
    std::vector<std::shared_ptr<DxfTable>> tables;
    // Five members of one name: the row still grows by the member count.
    makeSlabAccessoryTables({groupOf({b.p1, b.p1, b.p1, b.p1, b.p1})}, tables, nullptr, "");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_EQ(textAt(t, 0, 0), "叠合板附属构件一览表");
    EXPECT_EQ(rowTexts(t, 1), (std::vector<std::string>{"序号", "构件名称", "预埋套管个数(个)/块", "预埋线盒个数",
                                                        "预埋止水节个数", "总块数(块)", "预埋套管总数(个)",
                                                        "预埋线盒总数(个)", "预埋止水节总数(个)"}));
    EXPECT_EQ(t.columnWidths, (std::vector<float>{300, 1700, 800, 1000, 1000, 800, 800, 800, 800}));
    EXPECT_EQ(t.rowHeights, (std::vector<float>{300, 200, 400, 200, 500}));
    EXPECT_EQ(rowTexts(t, 2), (std::vector<std::string>{"1", "1", "<none>", "<none>", "<none>", "<none>", "<none>",
                                                        "15", ""}));
    EXPECT_EQ(textAt(t, 0, 3), "总计");
    EXPECT_EQ(cellAt(t, 0, 3)->columnSpan, 5);
    EXPECT_EQ(textAt(t, 7, 3), "15");
    EXPECT_EQ(textAt(t, 8, 3), "0");
    // The cable-box names of the outline were missing from the library: added with defaults.
    const PropertyLibrary& boxes = getPropertyLibrary(kPropertyCableBox);
    const auto box = std::dynamic_pointer_cast<CableBoxProperty2>(boxes.snapshot().at(size_t(boxes.indexOf("XH-B"))));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width, 86);
    // A per-floor table inserts the member count after the names.
    tables.clear();
    makeSlabAccessoryTables({groupOf({b.p1, b.pa})}, tables, nullptr, "(第1层)");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(textAt(*tables[0], 2, 1), "每层块数/(块)");
    EXPECT_EQ(textAt(*tables[0], 2, 2), "2");
    EXPECT_EQ(textAt(*tables[0], 8, 2), "6");
}

TEST(SlabAccessoryTable, ColumnsOfTheCableBoxTypesInUse)
{
    LibraryReset reset;
    struct WallTypes {
        ~WallTypes() { getPropertyLibrary(kPropertyWallBuildIn).clear(); }
    } wallTypes;
    TwoFloors b;
    // Types in use in library order: a wall built-in type of the same name uses a cable box.
    for (const char* name : {"XH-C", "XH-A", "XH-D"}) {
        auto box = getOrCreateCableBoxProperty(name);
        box->width = 90;
        box->length = 120;
    }
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("XH-A");
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("XH-C");
    std::vector<std::shared_ptr<DxfTable>> tables;
    makeSlabAccessoryTables({groupOf({b.p1, b.pa, b.p2})}, tables, nullptr, "");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_EQ(rowTexts(t, 1), (std::vector<std::string>{"序号", "构件名称", "预埋套管个数(个)/块",
                                                        "XH-C 预埋线盒 PVC(90 X 120)", "XH-A 预埋线盒 PVC(90 X 120)",
                                                        "预埋止水节个数", "总块数(块)", "预埋套管总数(个)",
                                                        "预埋线盒总数(个)", "预埋止水节总数(个)"}));
    // Two boxes of XH-A, none of XH-C; the XH-B box has no column but counts into the total.
    EXPECT_EQ(textAt(t, 3, 2), "");
    EXPECT_EQ(textAt(t, 4, 2), "2");
    EXPECT_EQ(textAt(t, 8, 2), "9");
    EXPECT_EQ(t.rowHeights[2], 300.0f);
}

TEST(SlabAccessoryTable, ColumnsCollectedOnceServeEveryCall)
{
    LibraryReset reset;
    struct WallTypes {
        ~WallTypes() { getPropertyLibrary(kPropertyWallBuildIn).clear(); }
    } wallTypes;
    TwoFloors b;
    getOrCreateCableBoxProperty("XH-A");
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("XH-A");
    const SlabAccessoryColumns types = collectSlabAccessoryColumns();
    ASSERT_EQ(types.cableBoxes.size(), 1u);
    EXPECT_EQ(types.cableBoxes[0].header, "XH-A 预埋线盒 PVC(86 X 86)");
    EXPECT_TRUE(types.waterStops.empty());
    // A type coming into use afterwards stays out of the calls given the collected columns.
    getOrCreateCableBoxProperty("XH-B");
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("XH-B");
    for (const std::string suffix : {"", "(第1层)", "(第2层)"}) {
        std::vector<std::shared_ptr<DxfTable>> tables;
        makeSlabAccessoryTables({groupOf({b.p1})}, tables, nullptr, suffix, &types);
        ASSERT_EQ(tables.size(), 1u);
        const int first = suffix.empty() ? 3 : 4;
        EXPECT_EQ(textAt(*tables[0], first, 1), "XH-A 预埋线盒 PVC(86 X 86)");
        EXPECT_EQ(textAt(*tables[0], first + 1, 1), "预埋止水节个数");
        EXPECT_EQ(textAt(*tables[0], first, 2), "2");
    }
}

TEST(SlabTrussBarTable, PiecesOfAllPanelsGroupedAndSorted)
{
    LibraryReset reset;
    TwoFloors b;
    // A shorter truss on panel 2: same type designation, sorted first.
    pipeline::trussX(*b.p2->trusses, 0.1f, 0.6f, 1.5f);
    PanelNumbering n;
    n.add({b.p1, b.pa});
    n.add({b.p2});
    std::vector<std::shared_ptr<DxfTable>> tables;
    makeSlabTrussBarTables(n.numbering, n.groups, tables, nullptr, "(第2层)");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_EQ(textAt(t, 0, 0), "叠合板桁架筋统计一览表(第2层)");
    EXPECT_EQ(rowTexts(t, 1), (std::vector<std::string>{"序号", "桁架钢筋规格", "道数", "单根长度(mm)",
                                                        "单根重(kg)", "总长(mm)", "总重(kg)"}));
    ASSERT_EQ(t.rowHeights.size(), 2u + 2u + 1u + 1u);
    walkingReinforcement& longTruss = *b.p1->trusses->copyWalkingList().front();
    const double length = double(longTruss.computeLength(0));
    EXPECT_NEAR(length, 2.8, 0.01);
    // Row 1 the 1.5 m piece (one), row 2 the 2.8 m pieces (two on each of three panels).
    EXPECT_EQ(textAt(t, 2, 2), "1");
    EXPECT_EQ(textAt(t, 3, 2), "1500");
    EXPECT_EQ(textAt(t, 2, 3), "6");
    char single[32], total[32];
    std::snprintf(single, sizeof single, "%.0f", length * 1000.0);
    std::snprintf(total, sizeof total, "%.0f", 6 * length * 1000.0);
    EXPECT_EQ(textAt(t, 3, 3), single);
    EXPECT_EQ(textAt(t, 5, 3), total);
    EXPECT_EQ(textAt(t, 1, 2), textAt(t, 1, 3));
    // Totals: count under "道数", the single length and weight empty.
    EXPECT_EQ(textAt(t, 0, 4), "总计");
    EXPECT_EQ(cellAt(t, 0, 4)->columnSpan, 2);
    EXPECT_EQ(textAt(t, 2, 4), "7");
    EXPECT_EQ(textAt(t, 3, 4), "<none>");
    EXPECT_EQ(textAt(t, 4, 4), "<none>");
    EXPECT_EQ(t.rowHeights.back(), 600.0f);
    EXPECT_EQ(textAt(t, 0, 5).rfind("\\P    说明：\\P      1、", 0), 0u);
    // Panels without truss bars give no table.
    auto floor = floorNumbered(3);
    auto bare = panelOn(*floor, "9");
    bare->trusses->editWalkingRebars().clear();
    PanelNumbering none;
    none.add({bare});
    tables.clear();
    makeSlabTrussBarTables(none.numbering, none.groups, tables, nullptr, "");
    EXPECT_TRUE(tables.empty());
}

TEST(SlabBarCutTable, WorkedRecordsLiftingPointRowsAndTotals)
{
    LibraryReset reset;
    TwoFloors b;
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<RebarData>> lifting;
    for (int i = 0; i < 4; ++i) {
        auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
        bar->assignRadius(0.004f);
        bar->editShape().addPoint(Vector3(0, 0, 0));
        bar->editShape().addPoint(Vector3(0.28f, 0, 0));
        lifting.push_back(bar);
    }
    std::vector<std::shared_ptr<DxfTable>> tables;
    Vector3 position(1, 2, 0);
    makeSlabBarCutTables({b.first.get(), b.second.get()}, tables, doc, position, lifting, "");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_FLOAT_EQ(position.x, 21.0f);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_FLOAT_EQ(t.origin.x, 1000.0f);
    EXPECT_FLOAT_EQ(t.origin.y, 2000.0f);
    EXPECT_EQ(textAt(t, 0, 0), "叠合板钢筋下料统计一览表");
    EXPECT_EQ(rowTexts(t, 1), (std::vector<std::string>{"序号", "直径", "钢筋等级", "是否为抗震钢筋", "图例", "根数",
                                                        "单根长(mm)", "单根重量(kg)", "总长(mm)", "总重(kg)"}));
    // Title, header, the X and Z bars of three panels, one lifting-point row, totals, note.
    ASSERT_EQ(t.rowHeights.size(), 7u);
    char w1[32], w18[32], w2[32], w12[32];
    std::snprintf(w1, sizeof w1, "%.3f", kg8(2.96));
    std::snprintf(w18, sizeof w18, "%.3f", 18 * kg8(2.96));
    std::snprintf(w2, sizeof w2, "%.3f", kg8(1.16));
    std::snprintf(w12, sizeof w12, "%.3f", 12 * kg8(1.16));
    EXPECT_EQ(rowTexts(t, 2), (std::vector<std::string>{"1", "8", "HRB400", "否", "<none>", "18", "2960", w1, "53280",
                                                        w18}));
    EXPECT_EQ(rowTexts(t, 3), (std::vector<std::string>{"2", "8", "HRB400", "否", "<none>", "12", "1160", w2, "13920",
                                                        w12}));
    // Lifting-point bars: 0.28 m of 8 mm, 7850 x pi x r2 x L = 0.110 kg.
    EXPECT_EQ(rowTexts(t, 4), (std::vector<std::string>{"3", "8", "HRB400", "否", "<none>", "4", "280", "0.110", "1120",
                                                        "0.442"}));
    char totalWeight[32];
    std::snprintf(totalWeight, sizeof totalWeight, "%.1f", 18 * kg8(2.96) + 12 * kg8(1.16) + 4 * kg8(0.28));
    EXPECT_EQ(textAt(t, 0, 5), "总计");
    EXPECT_EQ(cellAt(t, 0, 5)->columnSpan, 8);
    EXPECT_EQ(textAt(t, 8, 5), "68320");
    EXPECT_EQ(textAt(t, 9, 5), totalWeight);
    EXPECT_EQ(t.rowHeights[6], 600.0f);
    EXPECT_EQ(cellAt(t, 0, 6)->columnSpan, 10);

    // A TC building: no lifting-point rows, no totals.
    auto tcFloor = floorNumbered(4);
    panelOn(*tcFloor, "1", 2);
    tables.clear();
    makeSlabBarCutTables({tcFloor.get()}, tables, doc, position, lifting, "(第4层)");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rowHeights.size(), 5u);
    EXPECT_NE(textAt(*tables[0], 0, 4).find("说明"), std::string::npos);
    EXPECT_FLOAT_EQ(tables[0]->origin.x, 21000.0f);
    // Floors without bars make no table.
    auto empty = floorNumbered(5);
    tables.clear();
    makeSlabBarCutTables({empty.get()}, tables, doc, position, lifting, "");
    EXPECT_TRUE(tables.empty());
}

TEST(SlabBarCutTable, ThirtyTwoPiecesMakeTwoTablesTheSecondWithTheLiftingRows)
{
    LibraryReset reset;
    auto floor = floorNumbered(1);
    auto panel = panelOn(*floor, "1");
    // 32 distinct pieces: the 6 X bars and 4 Z bars count as two, 30 more of their own lengths.
    RebarBatch& extra = pipeline::group(*panel, panel->regionBars);
    for (int i = 0; i < 30; ++i)
        pipeline::xBar(extra, 0.5f, 0.1f, 0.2f + 0.05f * float(i));
    const std::vector<std::shared_ptr<RebarData>> lifting{[] {
        auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
        bar->assignRadius(0.005f);
        bar->editShape().addPoint(Vector3(0, 0, 0));
        bar->editShape().addPoint(Vector3(0.3f, 0, 0));
        return bar;
    }()};
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    Vector3 position(0, 0, 0);
    makeSlabBarCutTables({floor.get()}, tables, doc, position, lifting, "");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->rowHeights.size(), 2u + 30u + 1u);
    EXPECT_EQ(tables[1]->rowHeights.size(), 2u + 2u + 1u + 1u + 1u);
    EXPECT_FLOAT_EQ(tables[1]->origin.x - tables[0]->origin.x, 20000.0f);
    EXPECT_EQ(textAt(*tables[1], 0, 2), "31");
    EXPECT_EQ(textAt(*tables[1], 0, 4), "33");
    EXPECT_EQ(textAt(*tables[1], 1, 4), "10");
    EXPECT_EQ(textAt(*tables[1], 0, 5), "总计");
    for (int r = 0; r < int(tables[0]->rowHeights.size()); ++r)
        EXPECT_NE(textAt(*tables[0], 0, r), "总计");
}

TEST(SlabBatchingList, WorkedPanelBlockAndTheTcPanel)
{
    LibraryReset reset;
    auto floor = floorNumbered(1);
    auto panel = panelOn(*floor, "B{1}");
    auto tc = panelOn(*floor, "T1", 2);
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    Vector3 position(0, 0, 0);
    makeSlabBatchingListTables({panel.get(), tc.get()}, tables, doc, position, "(第1层)");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_FLOAT_EQ(position.x, 20.0f);
    const DxfTable& t = *tables[0];
    expectCellsTileTheGrid(t);
    EXPECT_EQ(textAt(t, 0, 0), "构件配料单导出(第1层)");
    EXPECT_EQ(t.columnWidths, (std::vector<float>{200, 500, 500, 500, 500, 500, 500, 700, 1000, 500, 500, 1400}));
    std::vector<int> infoSpans;
    for (int c = 0; c < 12; ++c)
        if (const DxfCell* cell = cellAt(t, c, 1))
            infoSpans.push_back(cell->columnSpan);
    EXPECT_EQ(infoSpans, (std::vector<int>{1, 1, 1, 2, 1, 4, 1, 1}));
    EXPECT_EQ(textAt(t, 8, 2), "尺寸(MM)/水平投影(MM)");

    // The panel: lifting-point bars (no lifting points on its trusses: 0 bars), one truss piece
    // group, the cable boxes XH-A (2) and XH-B (1) three rows each, the X and Z bar groups.
    std::vector<std::vector<std::string>> rows;
    for (int r = 3; r < int(t.rowHeights.size()); ++r) {
        std::vector<std::string> cells;
        for (int c : {0, 4, 5, 6, 7, 9, 10})
            cells.push_back(textAt(t, c, r));
        rows.push_back(cells);
    }
    ASSERT_GE(rows.size(), 10u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "钢材类", "螺纹钢", "吊点加强筋", "HRB400 φ8 盘螺", "根", "0"}));
    EXPECT_EQ(textAt(t, 8, 3), "280");
    EXPECT_EQ(rows[1][1], "钢筋半成品类");
    EXPECT_EQ(rows[1][2], "三角桁架");
    EXPECT_EQ(rows[1][4], "");
    EXPECT_EQ(rows[1][6], "2");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "水电预埋件类", "PVC线盒", "XH-A", "  H=100", "个", "2"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"4", "水电预埋件类", "锁母", "XH-A", "φ20", "个", "8"}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"5", "水电预埋件类", "胶塞", "XH-A", "φ20塑料", "个", "2"}));
    EXPECT_EQ(textAt(t, 8, 5), "0mm");
    EXPECT_EQ(rows[5][3], "XH-B");
    EXPECT_EQ(rows[8], (std::vector<std::string>{"9", "钢材类", "螺纹钢", "底筋", "HRB400 φ8 盘螺", "根", "6"}));
    EXPECT_EQ(textAt(t, 8, 11).substr(0, 5), "2960/");
    EXPECT_EQ(rows[9][6], "4");
    // Its name cells span its ten rows; the TC panel follows with no lifting-point row.
    EXPECT_EQ(textAt(t, 3, 3), "B\\{1\\}");
    EXPECT_EQ(cellAt(t, 3, 3)->rowSpan, 10);
    EXPECT_EQ(cellAt(t, 1, 3)->rowSpan, 10);
    EXPECT_EQ(textAt(t, 3, 13), "T1");
    EXPECT_EQ(textAt(t, 6, 13), textAt(t, 6, 4));  // the TC block starts with its truss piece
    EXPECT_EQ(textAt(t, 0, 13), "11");
}

TEST(SlabBatchingList, ATableClosesAfterThePanelThatReachesThirtyRows)
{
    LibraryReset reset;
    auto floor = floorNumbered(1);
    // Worked panels give 10 rows (lifting-point bars, truss piece, 2 x 3 cable-box rows, X and Z
    // bars); without the cable boxes 4; with one more bar group 5.
    std::vector<std::shared_ptr<subPlate>> keep;
    const auto panel = [&](const std::string& name, bool boxes, bool extraGroup) {
        auto p = panelOn(*floor, name);
        if (!boxes)
            p->baseOutline.lines.resize(2);
        if (extraGroup)
            pipeline::xBar(pipeline::group(*p, p->regionBars), 0.6f, 0.1f, 0.9f);
        keep.push_back(p);
        return p.get();
    };
    const std::vector<subPlate*> list{panel("w1", true, false), panel("w2", true, false), panel("s1", false, false),
                                      panel("s2", false, false), panel("f", false, true),  panel("n", false, false)};
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> tables;
    Vector3 position(0, 0, 0);
    makeSlabBatchingListTables(list, tables, doc, position, "");
    ASSERT_EQ(tables.size(), 2u);
    // 28 rows, then the panel of 5 stays whole: 33 rows; the next panel opens a table 20 m on.
    EXPECT_EQ(tables[0]->rowHeights.size(), 3u + 33u);
    EXPECT_EQ(textAt(*tables[0], 3, 3 + 28), "f");
    EXPECT_EQ(cellAt(*tables[0], 3, 3 + 28)->rowSpan, 5);
    EXPECT_EQ(tables[1]->rowHeights.size(), 3u + 4u);
    EXPECT_EQ(textAt(*tables[1], 0, 3), "34");
    EXPECT_EQ(textAt(*tables[1], 3, 3), "n");
    EXPECT_FLOAT_EQ(tables[1]->origin.x, 20000.0f);
    EXPECT_FLOAT_EQ(position.x, 40.0f);
    for (const auto& t : tables)
        expectCellsTileTheGrid(*t);
    // A TC panel without items has no row and no name cell.
    auto bare = panelOn(*floor, "t", 2);
    bare->baseOutline.lines.resize(1);
    bare->rxBars->editRebars().clear();
    bare->rzBars->editRebars().clear();
    bare->trusses->editWalkingRebars().clear();
    tables.clear();
    makeSlabBatchingListTables({bare.get()}, tables, doc, position, "");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rowHeights.size(), 3u);
    expectCellsTileTheGrid(*tables[0]);
}

}  // namespace
}  // namespace zel
