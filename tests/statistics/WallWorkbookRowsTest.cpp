// The prefabricated wall rows of the member workbooks, written into .xlsx and .xls books and read
// back by our own reader and by openpyxl / xlrd: the rebar detail block with its repeated numbers
// and truss groups, the statistics row and the cut rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "../slab_pipeline/PipelineFixtures.h"
#include "../wall_builtin/BuiltInFixtures.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/WallWorkbookRows.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<RebarData> wallBar(float radius, float length, int32_t key = -1)
{
    auto bar = std::make_shared<RebarData>();
    bar->radius = radius;
    bar->shape.addPoint(Vector3(0, 0, 0));
    bar->shape.addPoint(Vector3(0, length, 0));
    bar->shape.lines.front().sketchId = key;
    return bar;
}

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

std::string wallCell(xl::Sheet& sheet, int row, int col)
{
    if (sheet.cellType(row, col) == xl::CELLTYPE_NUMBER) {
        const double v = sheet.readNum(row, col);
        return "n:" + std::to_string(std::lround(v)) + (v == std::round(v) ? "" : "~");
    }
    const char* s = sheet.readStr(row, col);
    return s ? std::string("s:") + s : std::string("-");
}

struct WallExpect {
    int row, col;
    std::string text;
};

std::vector<std::string> wallRoundTrip(xl::Book& book, const std::string& name, const std::vector<WallExpect>& cells)
{
    const bool xlsx = book.isXlsx();
    const auto dir = std::filesystem::temp_directory_path() / ("wallrows_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + (xlsx ? ".xlsx" : ".xls"))).string();
    EXPECT_TRUE(book.save(path)) << book.errorMessage();
    xl::Book back(xlsx ? xl::Book::Kind::Xlsx : xl::Book::Kind::Xls);
    EXPECT_TRUE(back.load(path)) << back.errorMessage();
    xl::Sheet* sheet = back.getSheet(0);
    EXPECT_NE(sheet, nullptr);
    if (sheet)
        for (const WallExpect& e : cells)
            EXPECT_EQ(wallCell(*sheet, e.row, e.col), e.text) << name << " row " << e.row << " col " << e.col;
    std::vector<std::string> lines;
    if (xlsx) {
        EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
        lines = testsupport::dumpWorkbook(path);
    } else {
        std::string out;
        EXPECT_EQ(testsupport::runProgram(
                      {testsupport::debianPython(), (testsupport::dataDir() / "xl" / "dump_xls.py").string(), path},
                      &out),
                  0)
            << out;
        size_t start = 0;
        for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(out.substr(start, end - start));
    }
    EXPECT_FALSE(lines.empty());
    return lines;
}

// Records "1", "1", "2", (no bar) "3", "1": the repeat right after its number is the same
// position, the later "1" another one.
WallRowsInput sampleWall()
{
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

class WallWorkbookRowsTest : public ::testing::TestWithParam<xl::Book::Kind> {};

}  // namespace

TEST_P(WallWorkbookRowsTest, RebarDetailBlockWithRepeatedNumbersAndTrussGroups)
{
    // Five identical truss bars and two of another length: two groups.
    auto group = makeObject<RebarBatch>();
    WallRowsInput wall = sampleWall();
    for (int i = 0; i < 5; ++i)
        wall.trussBars.push_back(pipeline::trussX(*group, 0.1f + 0.3f * float(i), 0.1f, 2.4f));
    for (int i = 0; i < 2; ++i)
        wall.trussBars.push_back(pipeline::trussX(*group, 0.1f + 0.3f * float(i), 0.5f, 1.8f));

    SketchImageSet cache;
    cache.images[1] = std::make_shared<VORN::Image>();
    cache.images[1]->create(200, 100, VORN::PF_R8G8B8);
    xl::Book book(GetParam());
    xl::Format* general = book.addFormat();
    xl::Format* name = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
    SlabSketchPictures pictures;
    int row = 1;
    writeWallRebarDetailRows(wall, *sheet, row, 3, "2", "VAZozoruz", general, name, book, &cache, pictures);
    // Title, header, bar rows "1", "2", "1", two truss groups of three rows.
    EXPECT_EQ(row, 12);
    WallRowsInput bare;
    bare.qualifiedName = "YWQ2";
    writeWallRebarDetailRows(bare, *sheet, row, 1, "2", "楼A", general, name, book, &cache, pictures);
    EXPECT_EQ(row, 14);
    EXPECT_EQ(pictures.encoded, 1);

    double sum = 0;
    for (int r = 3; r < 12; ++r)
        sum += std::stod(sheet->readStr(r, 9));
    const std::string title = sheet->readStr(1, 5);
    const std::string prefix = "本构件钢筋重：";
    ASSERT_EQ(title.rfind(prefix, 0), 0u) << title;
    EXPECT_NEAR(std::stod(title.substr(prefix.size())), sum, 0.005);

    wallRoundTrip(book, "detail",
                  {{1, 0, "s:VAZozoruz|YWQ1"}, {1, 4, "s:构件数量：3"}, {1, 15, "s:VAZozoruz/2"}, {1, 16, "s:墙"},
                   {2, 0, "s:筋号"},
                   // q = 3, 4 bars x 2.4 m x r 0.006.
                   {3, 0, "s:砼墙纵筋"}, {3, 1, "s:HRB400"}, {3, 2, "n:12"}, {3, 3, "s: "}, {3, 4, "s:2400"},
                   {3, 5, "n:4"}, {3, 6, "n:12"}, {3, 8, "s:9.600"}, {3, 10, "s:28.800"},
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
    writeWallStatisticsRow(wall, *sheet, 1, 4, general, general);
    WallRowsInput bare;
    bare.qualifiedName = "YWQ2";
    bare.seismicGrade = 3;
    writeWallStatisticsRow(bare, *sheet, 2, 5, general, general);

    int row = 4, number = 1;
    writeWallCutListRows(wall, *sheet, row, number, general, book, nullptr, pictures);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(number, 4);
    writeWallCutListRows(bare, *sheet, row, number, general, book, nullptr, pictures);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(number, 4);
    // Seismic grade index 3 is no seismic grade: "否".
    bare.records.push_back(wallRecord(wallBar(0.008f, 3.2f), 6, "1", "x"));
    writeWallCutListRows(bare, *sheet, row, number, general, book, nullptr, pictures);

    // B = 4 x 2.4 x 0.8878 + 6 x 3.2 x 1.5783 + 2 x 1.0 x 0.4994 (kg/m of radii 0.006, 0.008,
    // 0.0045) = 8.523 + 30.304 + 0.999 = 39.826.
    wallRoundTrip(book, "rows",
                  {{1, 0, "n:4"}, {1, 1, "s:YWQ1"}, {1, 2, "n:2700"}, {1, 3, "n:200"}, {1, 4, "n:2780"},
                   {1, 5, "s:1.235"}, {1, 6, "s:C35"}, {1, 7, "s:39.826"}, {1, 8, "s:3.086"}, {1, 9, "n:1"},
                   {1, 10, "s:39.826"}, {1, 11, "s:1.235"}, {1, 12, "s:3.086"}, {2, 7, "s:0.000"},
                   {4, 0, "n:1"}, {4, 1, "n:12"}, {4, 3, "s:是"}, {4, 5, "n:4"}, {4, 6, "s:2400"}, {4, 8, "s:9600"},
                   // 6 bars x 3.2 m x r 0.008.
                   {5, 0, "n:2"}, {5, 1, "n:16"}, {5, 2, "s:HRB400"}, {5, 6, "s:3200"}, {5, 7, "s:5.051"},
                   {5, 8, "s:19200"}, {5, 9, "s:30.304"},
                   {6, 0, "n:3"}, {6, 1, "n:9"}, {7, 0, "n:4"}, {7, 3, "s:否"}, {8, 0, "-"}});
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
    const float joints = wall->mainSetting->onsiteHeight_upper_main + wall->mainSetting->onsiteHeight_bottom_main;
    std::vector<RebarGroupRecord> records{wallRecord(wallBar(0.006f, 2.4f), 4, "1", "砼墙纵筋")};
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

INSTANTIATE_TEST_SUITE_P(WallBookKinds, WallWorkbookRowsTest,
                         ::testing::Values(xl::Book::Kind::Xlsx, xl::Book::Kind::Xls),
                         [](const auto& info) { return info.param == xl::Book::Kind::Xlsx ? "xlsx" : "xls"; });
