// The prefabricated wall rows of the member workbooks, written into .xlsx and .xls books and read
// back by our own reader and by openpyxl / xlrd: the rebar detail block with its repeated numbers
// and truss groups, the statistics row, the cut rows and the embedded-part rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "../drawing/wall/WallTestWalls.h"
#include "../slab/pipeline/PipelineFixtures.h"
#include "../wall/builtin/BuiltInFixtures.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "WorkbookReadBack.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/WallWorkbookRows.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A straight bar along y from the origin, length and radius in metres. The two points land in one
// shape line, which then takes the key; the key selects the sketch in SketchImageSet::images, and
// the default -1 matches no image there, so such a bar gets no picture.
std::shared_ptr<RebarData> wallBar(float radius, float length, int32_t key = -1)
{
    auto bar = std::make_shared<RebarData>();
    bar->assignRadius(radius);
    bar->editShape().addPoint(Vector3(0, 0, 0));
    bar->editShape().addPoint(Vector3(0, length, 0));
    bar->editShape().lines.front().sketchId = key;
    return bar;
}

// The number goes into legendCode, the value by which the writers recognise a repeated record, so
// tests that expect one row per record must pass different numbers. A null bar is allowed and
// stands for a record that yields no row. Grade index 2 reads back as "HRB400".
RebarGroupRecord wallRecord(std::shared_ptr<RebarData> bar, int32_t count, const char* number, const char* name)
{
    RebarGroupRecord record;
    record.bar = std::move(bar);
    record.count = count;
    record.gradeIndex = 2;
    record.legendCode = number;
    record.scheduleName = name;
    return record;
}

// Records "1", "1", "2", (no bar) "3", "1": the repeat right after its number is the same
// position, the later "1" another one.
WallRowsInput sampleWall()
{
    // Five records give three bar rows: the second "1" repeats its neighbour and the "3" has no
    // bar. The figures are chosen to show units and rounding on read-back: volume 1.2345 becomes
    // 1.235, weight 3086 kg becomes 3.086, concrete index 3 reads "C35" and seismic index 2 reads
    // "是".
    WallRowsInput wall;
    wall.qualifiedName = "YWQ1";
    wall.records.push_back(wallRecord(wallBar(0.006f, 2.4f, 1), 4, "1", "砼墙纵筋"));
    wall.records.push_back(wallRecord(wallBar(0.006f, 2.4f, 1), 4, "1", "砼墙纵筋"));
    wall.records.push_back(wallRecord(wallBar(0.008f, 3.2f), 6, "2", "边缘构件/砼墙纵筋"));
    wall.records.push_back(wallRecord(nullptr, 2, "3", "x"));
    wall.records.push_back(wallRecord(wallBar(0.0045f, 1.0f), 2, "1", "拉筋"));
    wall.lengthMm = 2700;
    wall.widthMm = 200;
    wall.heightMm = 2780;
    wall.volume = 1.2345f;
    wall.weight = 3086.0f;
    wall.concreteGrade = 3;
    wall.seismicGrade = 2;
    return wall;
}

// The parameter is the book format, so each TEST_P body runs once for .xlsx and once for .xls with
// the same expected cells.
class WallWorkbookRowsTest : public ::testing::TestWithParam<xl::Book::Kind> {};

// Built-in records of the kinds the embedded rows list; the libraries are emptied afterwards.
struct WallItemCatalogue {
    // The second argument is the kind of the built-in, which decides the part name expected later:
    // 0 gives 线盒, 4 gives 上半压线槽 and 7 gives 承重拉结件（空腔墙用）. A kind 0 record also needs a cable box of
    // the same name, which XH1 has and XH2 lacks.
    WallItemCatalogue()
    {
        walltest::builtInRecord("XH1", 0);
        walltest::builtInRecord("XH2", 0);  // no cable box of that name: no row
        walltest::builtInRecord("YXC", 4);
        walltest::builtInRecord("LJ1", 7)->comment = "预留";
        getPropertyLibrary(kPropertyCableBox).getOrCreate("XH1");
    }
    // The libraries are reached through a global lookup, so records left behind would be seen by
    // tests that run later in the same process. Clearing in the destructor also covers a test that
    // returns early from a failed ASSERT.
    ~WallItemCatalogue()
    {
        getPropertyLibrary(kPropertyWallBuildIn).clear();
        getPropertyLibrary(kPropertyCableBox).clear();
    }
};

}  // namespace

TEST_P(WallWorkbookRowsTest, RebarDetailBlockWithRepeatedNumbersAndTrussGroups)
{
    // Five identical truss bars and two of another length: two groups.
    auto group = makeObject<RebarBatch>();
    // Nine rows carry weights: bars "1", "2" and the later "1" in rows 3 to 5, then an upper
    // chord, web and lower chord row for each truss group, in rows 6 to 8 and 9 to 11. With title
    // and header in rows 1 and 2, the next free row is 12.
    WallRowsInput wall = sampleWall();
    // The bars of a group differ in position alone; length is what separates the groups, 2.4 m
    // here and 1.8 m below. One truss counts one upper chord, two webs and two lower chords, so
    // five give 5, 10, 10, and three walls make that 15, 30, 30.
    for (int i = 0; i < 5; ++i)
        wall.trussBars.push_back(pipeline::trussX(*group, 0.1f + 0.3f * float(i), 0.1f, 2.4f));
    for (int i = 0; i < 2; ++i)
        wall.trussBars.push_back(pipeline::trussX(*group, 0.1f + 0.3f * float(i), 0.5f, 1.8f));

    SketchImageSet cache;
    // Key 1 is the sketchId that sampleWall gives its first two bars. The other bars keep -1,
    // which is why the picture cell of row 4 is expected to be empty.
    cache.images[1] = std::make_shared<VORN::Image>();
    cache.images[1]->create(200, 100, VORN::PF_R8G8B8);
    xl::Book book(GetParam());
    xl::Format* general = book.addFormat();
    xl::Format* name = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
    SlabSketchPictures pictures;
    int row = 1;
    // The 3 is the number of identical walls. It scales the overall columns but not the per-wall
    // ones: 4 bars become 12 in column 6, and 9.600 m becomes 28.800 m in column 10. The writer
    // advances row to the first free row, so blocks can be written one after another.
    writeWallRebarDetailRows(wall, *sheet, row, 3, "2", "VAZozoruz", general, name, book, &cache, pictures);
    // Title, header, bar rows "1", "2", "1", two truss groups of three rows.
    EXPECT_EQ(row, 12);
    WallRowsInput bare;
    bare.qualifiedName = "YWQ2";
    // A wall without bars still gets its title and header, rows 12 and 13, with a weight of 0.000
    // kg.
    writeWallRebarDetailRows(bare, *sheet, row, 1, "2", "楼A", general, name, book, &cache, pictures);
    EXPECT_EQ(row, 14);
    // One picture is encoded although two records carry sketch 1, because the repeated record has
    // no row of its own.
    EXPECT_EQ(pictures.encoded, 1);

    // The weight in the title must agree with the rows below it, truss rows included. Column 9
    // holds the weight for one wall, so the sum is not multiplied by the quantity of 3.
    double sum = 0;
    for (int r = 3; r < 12; ++r)
        sum += sheet->readNum(r, 9);
    const std::string title = sheet->readStr(1, 5);
    const std::string prefix = "本构件钢筋重：";
    // This has to be fatal: the substr and stod below make sense only after the prefix is known to
    // be there. stod stops at the blank before "kg", and the tolerance leaves room for the title's
    // three decimals.
    ASSERT_EQ(title.rfind(prefix, 0), 0u) << title;
    EXPECT_NEAR(std::stod(title.substr(prefix.size())), sum, 0.005);

    testsupport::roundTripBook(book, "detail",
                  {{1, 0, "s:VAZozoruz|YWQ1"}, {1, 4, "s:构件数量：3"}, {1, 15, "s:VAZozoruz/2"}, {1, 16, "s:墙"},
                   {2, 0, "s:筋号"},
                   // q = 3, 4 bars x 2.4 m x r 0.006.
                   {3, 0, "s:砼墙纵筋"}, {3, 1, "s:HRB400"}, {3, 2, "n:12"}, {3, 3, "s: "}, {3, 4, "n:2400"},
                   {3, 5, "n:4"}, {3, 6, "n:12"}, {3, 8, "n:9.600"}, {3, 10, "n:28.800"},
                   {4, 0, "s:边缘构件/砼墙纵筋"}, {4, 2, "n:16"}, {4, 3, "-"}, {5, 0, "s:拉筋"}, {5, 2, "n:9"},
                   // Truss groups: 5 -> 5, 10, 10; 2 -> 2, 4, 4; fixed grades.
                   {6, 0, "s:上弦"}, {6, 1, "s:HRB400"}, {6, 5, "n:5"}, {6, 6, "n:15"}, {7, 0, "s:腹筋"},
                   {7, 1, "s:HPB300"}, {7, 5, "n:10"}, {8, 0, "s:下弦"}, {8, 5, "n:10"}, {8, 6, "n:30"},
                   {9, 5, "n:2"}, {10, 5, "n:4"}, {11, 5, "n:4"},
                   {12, 0, "s:楼A|YWQ2"}, {12, 5, "s:本构件钢筋重：0.000 kg"}, {13, 11, "s:总重(kg)"}, {14, 0, "-"}});
}

TEST_P(WallWorkbookRowsTest, StatisticsAndCutRows)
{
    xl::Book book(GetParam());
    xl::Format* general = book.addFormat();
    xl::Sheet* sheet = book.addSheet("统计一览");
    SlabSketchPictures pictures;
    WallRowsInput wall = sampleWall();
    // The statistics writer takes its row and running number as plain values, here 1 and 4,
    // whereas the cut list writer advances both for the caller.
    writeWallStatisticsRow(wall, *sheet, 1, 4, general, general);
    WallRowsInput bare;
    bare.qualifiedName = "YWQ2";
    bare.seismicGrade = 3;
    writeWallStatisticsRow(bare, *sheet, 2, 5, general, general);

    int row = 4, number = 1;
    // A null sketch cache is accepted even though two records name a sketch; the rows are then
    // written without pictures. Three rows are expected, 4 to 6, numbered 1 to 3, so both counters
    // end one past the last used value.
    writeWallCutListRows(wall, *sheet, row, number, general, book, nullptr, pictures);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(number, 4);
    // Without records nothing is written, not even a heading, and both counters stay where they
    // were. The row added below therefore continues at row 7 with number 4.
    writeWallCutListRows(bare, *sheet, row, number, general, book, nullptr, pictures);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(number, 4);
    // Seismic grade index 3 is no seismic grade: "否".
    bare.records.push_back(wallRecord(wallBar(0.008f, 3.2f), 6, "1", "x"));
    writeWallCutListRows(bare, *sheet, row, number, general, book, nullptr, pictures);

    // B = 4 x 2.4 x 0.8878 + 6 x 3.2 x 1.5783 + 2 x 1.0 x 0.4994 (kg/m of radii 0.006, 0.008,
    // 0.0045) = 8.523 + 30.304 + 0.999 = 39.826.
    testsupport::roundTripBook(book, "rows",
                  {{1, 0, "n:4"}, {1, 1, "s:YWQ1"}, {1, 2, "n:2700"}, {1, 3, "n:200"}, {1, 4, "n:2780"},
                   {1, 5, "n:1.235"}, {1, 6, "s:C35"}, {1, 7, "n:39.826"}, {1, 8, "n:3.086"}, {1, 9, "n:1"},
                   {1, 10, "n:39.826"}, {1, 11, "n:1.235"}, {1, 12, "n:3.086"}, {2, 7, "n:0"},
                   {4, 0, "n:1"}, {4, 1, "n:12"}, {4, 3, "s:是"}, {4, 5, "n:4"}, {4, 6, "n:2400"}, {4, 8, "n:9600"},
                   // 6 bars x 3.2 m x r 0.008.
                   {5, 0, "n:2"}, {5, 1, "n:16"}, {5, 2, "s:HRB400"}, {5, 6, "n:3200"}, {5, 7, "n:5.051"},
                   {5, 8, "n:19200"}, {5, 9, "n:30.304"},
                   {6, 0, "n:3"}, {6, 1, "n:9"}, {7, 0, "n:4"}, {7, 3, "s:否"}, {8, 0, "-"}});
}

TEST_P(WallWorkbookRowsTest, EmbeddedPartRowsOfAWorkedWall)
{
    // Declared first so that the catalogue records exist before the wall and its parts look them
    // up, and are cleared after the wall has been destroyed.
    WallItemCatalogue catalogue;
    auto floor = makeObject<FloorLayer>();
    auto wall = walltest::windowWall(false);
    floor->addChild(wall);
    wall->name = "YWQ3";
    wall->verbatimName = 1;
    // The settings are filled in before regenerate, which builds the wall from them. The bolt
    // figures come back in the note of parts[3]: radius 0.008 m is doubled to M16 and length 0.25
    // m becomes L=250.
    subwall_mainSetting& m = *wall->mainSetting;
    m.wallPrefabType = 1;  // lifting kind 1: "MJ-SA"
    m.createLinkBolt_left = 1;
    m.leftLinkBolt_Radius = 0.008f;
    m.leftLinkBolt_Length = 0.25f;
    wall->regenerate();
    // Six built-ins lead to three entries: XH1 is counted twice, YXC and LJ1 once each. XH2 has no
    // cable box and the last name has no catalogue record, so neither appears.
    for (const char* name : {"XH1", "XH2", "YXC", "XH1", "LJ1", "无此类型"})
        wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(0.5f, 1.2f), uint8_t(1), name));
    subwall_base* flat = wall->subWallsOfKind(subwall_base::kFlat).front();
    ASSERT_NE(barGroupInSlot(*flat, 2), nullptr);
    // The second argument is the plate kind: 2 is expected as 半灌浆套筒, 4 as 螺纹盲孔 and 3 as 自定义浆套筒.
    // The 0.014 bar is added before the two of 0.008 so that the expected order, 16 before 28,
    // shows sorting by size rather than order of insertion.
    walltest::addPlateBar(*flat, 2, "", 0.014f);
    walltest::addPlateBar(*flat, 2, "", 0.008f);
    walltest::addPlateBar(*flat, 2, "", 0.008f);
    walltest::addPlateBar(*flat, 4, "", 0.008f);
    // Other sleeves of one size: one row named by the first plate met.
    walltest::addPlateBar(*flat, 3, "P2", 0.008f);
    // These share radius 0.008 with the P2 bar above, so all three count in one entry. It keeps
    // the name P2, which shows that the first plate met wins over the more frequent P1.
    walltest::addPlateBar(*flat, 3, "P1", 0.008f);
    walltest::addPlateBar(*flat, 3, "P1", 0.008f);

    const std::vector<MemberEmbeddedPartEntry> parts = collectWallEmbeddedPartEntries(*wall);
    std::vector<std::string> names;
    for (const auto& p : parts)
        names.push_back(p.code + "/" + p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"MJ-SA/吊装埋件", "KDC/对穿孔", "MJ2/脱模支撑埋件", "L/接驳螺栓",
                                               "/半灌浆套筒", "/半灌浆套筒", "/螺纹盲孔", "P2/自定义浆套筒",
                                               "XH1/线盒", "YXC/上半压线槽", "LJ1/承重拉结件（空腔墙用）"}));
    // The comparison of names above does not stop the test, so the size is asserted before the
    // entries are indexed.
    ASSERT_EQ(parts.size(), 11u);
    EXPECT_EQ(parts[0].count, int32_t(wall->barGroupA->copyRebarList(true).size()));
    EXPECT_EQ(parts[0].note, "Φ12，总高680，焊接在纵筋上，单面焊>10d，双面焊>5d，最终尺寸及规格需经验算后确定");
    EXPECT_EQ(parts[1].note, "");
    EXPECT_EQ(parts[2].note, "尺寸及规格需经验算后确定");
    EXPECT_EQ(parts[3].note, "M16, L=250");
    EXPECT_EQ(parts[3].count, int32_t(wall->barGroupD->copyRebarList(true).size()));
    // Sleeves name the bar they take, the smaller size first; the blind hole its own diameter.
    EXPECT_EQ(parts[4].note, "钢筋直径16");
    EXPECT_EQ(parts[4].count, 2);
    EXPECT_EQ(parts[5].note, "钢筋直径28");
    EXPECT_EQ(parts[5].count, 1);
    // The dimension is rounded to whole millimetres first and doubled afterwards. The order
    // matters: a value of 0.0124 would give 12 and then 24, while doubling first would give 25.
    const long blindKey = std::lround(double(AnchorPlate::dimension12For(0.008f, 4, "")) * 1000.0);
    EXPECT_EQ(parts[6].note, "直径" + std::to_string(2 * blindKey));
    EXPECT_EQ(parts[7].count, 3);
    EXPECT_EQ(parts[7].note, "钢筋直径16");
    EXPECT_EQ(parts[8].count, 2);
    EXPECT_EQ(parts[8].note, "PVC线盒，86X86，高度100，接Φ20锁母");
    EXPECT_NE(parts[9].note.find("(宽*高*深), 半圆截面"), std::string::npos) << parts[9].note;
    // Checks the end of the note, where the comment "预留" of catalogue record LJ1 is appended. Were
    // the note shorter than the suffix, the start position would wrap round and substr would
    // throw, which also fails the test.
    EXPECT_EQ(parts[10].note.substr(parts[10].note.size() - std::string("，2列钢筋，预留").size()), "，2列钢筋，预留");

    xl::Book book(GetParam());
    xl::Format* general = book.addFormat();
    xl::Format* name = book.addFormat();
    name->setWrap(true);
    xl::Sheet* sheet = book.addSheet("预埋件明细表");
    WallRowsInput worked = makeWallRowsInput(*wall, {});
    worked.embeddedParts = parts;
    // Placed second, between parts that do get rows, so that a gap in the rows or in the numbering
    // would show. The eleven real parts still fill rows 3 to 13 with numbers 5 to 15.
    worked.embeddedParts.insert(worked.embeddedParts.begin() + 1, {"X", "零件", "", 0});  // no row, no number
    int row = 3, number = 5;
    writeWallEmbeddedPartRows(worked, *sheet, row, number, general, name);
    EXPECT_EQ(row, 14);
    EXPECT_EQ(number, 16);
    // A wall without items names itself where the next block starts; that block's name replaces it.
    WallRowsInput bare;
    bare.qualifiedName = "YWQ4";
    // Row stays at 14 although the name was written there. The next block starts in the same row,
    // and the read-back expects YWQ5 in column 1, not YWQ4.
    writeWallEmbeddedPartRows(bare, *sheet, row, number, general, name);
    EXPECT_EQ(row, 14);
    WallRowsInput one;
    one.qualifiedName = "YWQ5";
    one.embeddedParts.push_back({"KDC", "对穿孔", "", 2});
    writeWallEmbeddedPartRows(one, *sheet, row, number, general, name);
    EXPECT_EQ(row, 15);
    EXPECT_EQ(number, 17);

    const std::vector<std::string> lines =
        testsupport::roundTripBook(book, "embedded",
                      {{3, 0, "n:5"}, {3, 1, "s:YWQ3"}, {3, 2, "s:MJ-SA"}, {3, 3, "s:吊装埋件"},
                       {3, 5, "n:" + std::to_string(parts[0].count)}, {3, 6, "s:" + parts[0].note},
                       {4, 0, "n:6"}, {4, 2, "s:KDC"}, {6, 2, "s:L"}, {6, 6, "s:M16, L=250"},
                       {7, 3, "s:半灌浆套筒"}, {7, 6, "s:钢筋直径16"}, {10, 2, "s:P2"},
                       {10, 5, "n:3"}, {11, 0, "n:13"}, {11, 2, "s:XH1"}, {11, 3, "s:线盒"}, {11, 5, "n:2"},
                       {13, 0, "n:15"}, {13, 3, "s:承重拉结件（空腔墙用）"}, {14, 0, "n:16"}, {14, 1, "s:YWQ5"},
                       {14, 2, "s:KDC"}, {14, 5, "n:2"}, {15, 0, "-"}});
    // Compares whole dump lines, so a merge that is one row too long or too short is not found.
    const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // The worked wall's name beside its eleven rows (xlrd gives half-open ranges); no merge of the
    // one-row block.
    const bool xlsx = book.isXlsx();
    // Both texts describe the same cells: rows 3 to 13 of column 1 counted from zero are B4:B14 in
    // sheet notation, and 3 to 14 by 1 to 2 with exclusive ends.
    EXPECT_TRUE(has(xlsx ? "merge B4:B14" : "merge 3 14 1 2")) << testsupport::joinedLines(lines);
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind(xlsx ? "merge B15" : "merge 14 ", 0), 0u) << line;
}

TEST_P(WallWorkbookRowsTest, DiametersOfEveryRadius)
{
    // Radius x 2000 rounded in single precision: 5, 7 and 9 mm stay themselves.
    const std::pair<float, int> diameters[] = {{0.0025f, 5}, {0.0035f, 7}, {0.0045f, 9}, {0.006f, 12},
                                               {0.011f, 22}, {0.0125f, 25}, {0.025f, 50}};
    WallRowsInput wall;
    wall.qualifiedName = "YWQ9";
    // Each record gets its own number; equal neighbouring numbers would be taken as one position
    // and shift the rows that the expected cells count on.
    int n = 0;
    for (const auto& [radius, mm] : diameters)
        wall.records.push_back(wallRecord(wallBar(radius, 1.0f), 1, std::to_string(++n).c_str(), "砼墙纵筋"));
    xl::Book book(GetParam());
    xl::Format* general = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
    SlabSketchPictures pictures;
    int row = 0, number = 1;
    writeWallRebarDetailRows(wall, *sheet, row, 1, "1", "VAZozoruz", general, general, book, nullptr, pictures);
    // The detail block starts at row 0 with title and header, so its bars begin at row 2. Seven
    // bars leave row at 9, where the cut list begins directly with its first bar.
    const int cutFirst = row;
    writeWallCutListRows(wall, *sheet, row, number, general, book, nullptr, pictures);
    std::vector<testsupport::CellExpect> cells;
    // Rounding matters for sizes such as 9 mm: 0.0045f is stored slightly below 0.0045, so its
    // exact product with 2000 is about 8.9999996, which truncation would turn into 8.
    for (size_t i = 0; i < std::size(diameters); ++i) {
        const std::string mm = "n:" + std::to_string(diameters[i].second);
        cells.push_back({2 + int(i), 2, mm});          // detail block, column 2
        cells.push_back({cutFirst + int(i), 1, mm});   // cut list, column 1
    }
    testsupport::roundTripBook(book, "diameters", cells);
}

TEST_P(WallWorkbookRowsTest, CutRowWeightsAndSeismicFlagsAgainstTheStandards)
{
    // Nominal masses per metre of GB/T 1499.2 (kg/m) by diameter (mm): the single weight of a 1 m
    // bar within 0.5 %.
    const std::pair<int, double> masses[] = {{6, 0.222},  {8, 0.395},  {10, 0.617}, {12, 0.888}, {14, 1.21},
                                             {16, 1.58},  {18, 2.00},  {20, 2.47},  {22, 2.98},  {25, 3.85},
                                             {28, 4.83},  {32, 6.31},  {36, 7.99},  {40, 9.87},  {50, 15.42}};
    // One bar of 1 m per record makes the single weight in column 7 equal to the mass per metre,
    // so it can be compared with the table directly.
    WallRowsInput wall;
    wall.qualifiedName = "YWQ8";
    int n = 0;
    for (const auto& [diameter, mass] : masses)
        wall.records.push_back(wallRecord(wallBar(float(diameter) / 2000.0f, 1.0f), 1, std::to_string(++n).c_str(), "x"));
    xl::Book book(GetParam());
    xl::Format* general = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋下料统计表");
    SlabSketchPictures pictures;
    int row = 0, number = 1;
    writeWallCutListRows(wall, *sheet, row, number, general, book, nullptr, pictures);
    for (size_t i = 0; i < std::size(masses); ++i) {
        // The cell type is checked before the value, so that a text or blank cell is reported as
        // such. The tolerance is relative: it allows 0.0011 kg at 6 mm and 0.077 kg at 50 mm.
        ASSERT_EQ(sheet->cellType(int(i), 7), xl::CELLTYPE_NUMBER) << i;
        EXPECT_NEAR(sheet->readNum(int(i), 7), masses[i].second, masses[i].second * 0.005) << masses[i].first;
    }
    // Seismic bars ("是") for the seismic grades 1 to 3 (GB 50010, 11.2.3: the longitudinal bars of
    // frames of grades 1-3 must meet the seismic steel requirements); grade 4 and none: "否".
    const std::pair<int32_t, const char*> grades[] = {{0, "是"}, {1, "是"}, {2, "是"}, {3, "否"}, {4, "否"}};
    WallRowsInput one;
    one.records.push_back(wallRecord(wallBar(0.008f, 1.0f), 1, "1", "x"));
    std::vector<testsupport::CellExpect> cells;
    for (const auto& [grade, text] : grades) {
        one.seismicGrade = grade;
        // The expected cell is recorded before the write, because the writer moves row on. The
        // fifteen mass rows come first, so these five land in rows 15 to 19.
        cells.push_back({row, 3, std::string("s:") + text});
        writeWallCutListRows(one, *sheet, row, number, general, book, nullptr, pictures);
    }
    testsupport::roundTripBook(book, "standards", cells);
}

TEST(WallRowsInputTest, FiguresOfAWall)
{
    auto floor = makeObject<FloorLayer>();
    auto wall = builtintest::makeWall(3.0f, 2.9f, 0.2f);
    floor->addChild(wall);
    wall->name = "YWQ7";
    wall->verbatimName = 1;
    wall->mainSetting->concrete_Intensity = 4;
    wall->mainSetting->anti_Earthquake_Level = 3;
    // The wall is 2.9 m high including the joints cast on site above and below; the reported
    // height leaves both out. Joints of 0.12 m in total, for example, would give 2780 mm. The
    // value is taken from the settings so that the test does not depend on their defaults.
    const float joints = wall->mainSetting->onsiteHeight_upper_main + wall->mainSetting->onsiteHeight_bottom_main;
    std::vector<RebarGroupRecord> records{wallRecord(wallBar(0.006f, 2.4f), 4, "1", "砼墙纵筋")};
    // No workbook is involved here, so this is a plain TEST that runs once. Metres turn into whole
    // millimetres, while the concrete and seismic indices are passed through unchanged.
    const WallRowsInput in = makeWallRowsInput(*wall, records);
    EXPECT_EQ(in.qualifiedName, "YWQ7");
    EXPECT_EQ(in.lengthMm, 3000);
    EXPECT_EQ(in.widthMm, 200);
    EXPECT_EQ(in.heightMm, std::lround((2.9f - joints) * 1000.0f));
    EXPECT_EQ(in.concreteGrade, 4);
    EXPECT_EQ(in.seismicGrade, 3);
    EXPECT_FLOAT_EQ(in.volume, wall->getVolume());
    ASSERT_EQ(in.records.size(), 1u);
    EXPECT_TRUE(in.trussBars.empty());  // a wall without truss parts
}

// The lambda supplies the suffix of each test name. GoogleTest requires these suffixes to be
// unique and free of characters such as dots, hence "xlsx" and "xls" without one.
INSTANTIATE_TEST_SUITE_P(WallBookKinds, WallWorkbookRowsTest,
                         ::testing::Values(xl::Book::Kind::Xlsx, xl::Book::Kind::Xls),
                         [](const auto& info) { return info.param == xl::Book::Kind::Xlsx ? "xlsx" : "xls"; });
