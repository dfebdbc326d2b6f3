// The stair flight rows of the member workbooks, written into .xlsx and .xls books and read back
// by our own reader and by openpyxl / xlrd: the rebar detail block, the statistics row, the cut
// rows with their pictures and whole-millimetre totals, and the embedded-part rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "WorkbookReadBack.h"
#include "dxf/SketchImageSet.h"
#include "rebar/RebarData.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/StairWorkbookRows.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A bar of straight lines of those lengths (metres), each its own shape line.
std::shared_ptr<RebarData> stairBar(float radius, std::vector<float> lengths, int32_t key = -1)
{
    auto bar = std::make_shared<RebarData>();
    bar->assignRadius(radius);
    float y = 0;
    for (float length : lengths) {
        SingleLine line;
        line.addPoint(Vector3(0, y, 0));
        line.addPoint(Vector3(length, y, 0));
        line.sketchId = key;
        bar->editShape().lines.push_back(line);
        y += 0.1f;
    }
    return bar;
}

RebarGroupRecord stairEntry(std::shared_ptr<RebarData> bar, int32_t count, int32_t line, const char* name)
{
    RebarGroupRecord entry;
    entry.bar = std::move(bar);
    entry.count = count;
    entry.lineIndex = line;
    entry.gradeIndex = 2;
    entry.scheduleName = name;
    return entry;
}

std::shared_ptr<VORN::Image> stairImage(uint32_t width, uint32_t height)
{
    auto image = std::make_shared<VORN::Image>();
    image->create(width, height, VORN::PF_R8G8B8);
    for (uint32_t i = 0; i < width * height * 3; ++i)
        image->getData()[i] = uint8_t(i * 7);
    return image;
}

// 6 bars of 3.2 m, radius 0.008, with a sketch; an entry without a bar; 2 whole bars of
// 2.0 + 1.0 m, radius 0.0045 (line -1).
StairRowsInput sampleFlight()
{
    StairRowsInput flight;
    flight.qualifiedName = "AT1";
    flight.schedule.push_back(stairEntry(stairBar(0.008f, {3.2f}, 1), 6, 0, "上部纵筋"));
    flight.schedule.push_back(stairEntry(nullptr, 4, 0, "下部纵筋"));
    flight.schedule.push_back(stairEntry(stairBar(0.0045f, {2.0f, 1.0f}, 1), 2, -1, "边缘纵筋"));
    flight.lengthMm = 3600;
    flight.widthMm = 1200;
    flight.heightMm = 1650;
    flight.volume = 1.2345f;
    flight.weight = 3086.0f;
    flight.concreteGrade = 2;
    return flight;
}

class StairWorkbookRowsTest : public ::testing::TestWithParam<xl::Book::Kind> {};

}  // namespace

TEST_P(StairWorkbookRowsTest, RebarDetailBlockOfAFlight)
{
    SketchImageSet cache;
    cache.images[1] = stairImage(200, 100);
    xl::Book book(GetParam());
    xl::Format* cell = book.addFormat();
    xl::Format* header = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
    testsupport::setColumnWidthPx(*sheet, 3, 190);
    SlabSketchPictures pictures;
    int row = 1;
    writeStairRebarDetailRows(sampleFlight(), *sheet, row, 3, "3-5", "VAZozoruz", cell, header, book, &cache,
                              pictures);
    EXPECT_EQ(row, 5);  // title, header, two entries with a bar
    StairRowsInput empty;
    empty.qualifiedName = "AT2";
    writeStairRebarDetailRows(empty, *sheet, row, 1, "3-5", "楼A", cell, header, book, &cache, pictures);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(pictures.encoded, 1);
    ASSERT_EQ(sheet->placedPictures().size(), 2u);
    // 200 x 100 in a 190 px column: row 190 x 100 / 200 - 10 = 85.
    EXPECT_DOUBLE_EQ(sheet->rowHeight(3), 85.0);

    const auto lines = testsupport::roundTripBook(
        book, "detail",
        {{1, 0, "s:VAZozoruz|AT1"}, {1, 4, "s:构件数量：3"}, {1, 5, "s:本构件钢筋重：33.300 kg"},
         {1, 13, "s:VAZozoruzAT1"}, {1, 14, "s:AT1"}, {1, 15, "s:VAZozoruz/3-5"}, {1, 16, "s:楼梯"},
         {2, 0, "s:筋号"}, {2, 3, "s:钢筋图形"}, {2, 11, "s:总重(kg)"},
         {3, 0, "s:上部纵筋"}, {3, 1, "s:HRB400"}, {3, 2, "n:16"}, {3, 3, "s: "}, {3, 4, "n:3200"}, {3, 5, "n:6"},
         {3, 6, "n:18"}, {3, 7, "n:3.200"}, {3, 8, "n:19.200"}, {3, 9, "n:30.304"}, {3, 10, "n:57.600"},
         {3, 11, "n:90.912"},
         // The whole bar: its lines summed, the picture of its first line.
         {4, 0, "s:边缘纵筋"}, {4, 2, "n:9"}, {4, 3, "s: "}, {4, 4, "n:3000"}, {4, 7, "n:3"},
         {4, 8, "n:6"}, {4, 9, "n:2.996"},
         {5, 0, "s:楼A|AT2"}, {5, 5, "s:本构件钢筋重：0.000 kg"}, {6, 0, "s:筋号"}, {7, 0, "-"}});
    if (GetParam() == xl::Book::Kind::Xlsx) {
        for (const char* line : {"merge A2:D2", "merge F2:L2", "merge A6:D6", "merge F6:L6", "row 4 85.0000",
                                 "image 3 3 1 1", "extent 189 94"})
            EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
    } else {
        EXPECT_TRUE(testsupport::hasDumpLine(lines, "row 3 1700 0")) << testsupport::joinedLines(lines);
    }
}

TEST_P(StairWorkbookRowsTest, StatisticsCutAndEmbeddedRows)
{
    SketchImageSet cache;
    cache.images[1] = stairImage(200, 100);
    xl::Book book(GetParam());
    xl::Format* format = book.addFormat();
    xl::Sheet* sheet = book.addSheet("统计一览");
    testsupport::setColumnWidthPx(*sheet, 4, 190);
    SlabSketchPictures pictures;

    StairRowsInput flight = sampleFlight();
    writeStairStatisticsRow(flight, *sheet, 1, 7, format, format);
    StairRowsInput odd = flight;
    odd.qualifiedName = "AT2";
    odd.schedule.clear();
    odd.concreteGrade = 99;  // a grade index from a file beyond the table
    writeStairStatisticsRow(odd, *sheet, 2, 8, format, format);

    // A grade index beyond the table names no grade.
    const char* grade = sheet->readStr(2, 6);
    EXPECT_TRUE(!grade || std::string(grade).empty());

    int row = 4, number = 1;
    writeStairCutListRows(flight, *sheet, row, number, format, book, &cache, pictures);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(number, 3);
    writeStairCutListRows(odd, *sheet, row, number, format, book, &cache, pictures);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(number, 3);
    // Diameters of radii 2.5 to 25 mm: radius x 2000 rounded, odd ones kept.
    StairRowsInput sizes;
    const std::pair<float, int> diameters[] = {{0.0025f, 5},  {0.0035f, 7},  {0.0045f, 9},
                                               {0.006f, 12},  {0.011f, 22},  {0.025f, 50}};
    for (const auto& [radius, mm] : diameters)
        sizes.schedule.push_back(stairEntry(stairBar(radius, {1.0f}), 1, 0, "x"));
    writeStairCutListRows(sizes, *sheet, row, number, format, book, &cache, pictures);
    EXPECT_EQ(row, 12);

    // Embedded rows: a flight without parts names itself and writes nothing more; one with two
    // counted parts (a part of count 0 is skipped) merges its name over both.
    row = 14;
    number = 1;
    writeStairEmbeddedPartRows(odd, *sheet, row, number, format);
    EXPECT_EQ(row, 14);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(sheet->mergeSize(), 0);
    flight.embeddedParts = {{"M1", "吊钉", "吊装用", 4}, {"M2", "预埋件", "", 0}, {"D1", "销键预留洞", "", 2}};
    row = 15;
    writeStairEmbeddedPartRows(flight, *sheet, row, number, format);
    EXPECT_EQ(row, 17);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(sheet->mergeSize(), 1);

    std::vector<testsupport::CellExpect> cells = {
        {1, 0, "n:7"}, {1, 1, "s:AT1"}, {1, 2, "n:3600"}, {1, 3, "n:1200"}, {1, 4, "n:1650"}, {1, 5, "n:1.235"},
        {1, 6, "s:C30"}, {1, 7, "n:33.300"}, {1, 8, "n:3.086"}, {1, 9, "n:1"}, {1, 10, "n:33.300"},
        {1, 11, "n:1.235"}, {1, 12, "n:3.086"}, {2, 7, "n:0"}, {2, 10, "n:0"},
        // 6 bars x 3.2 m x r 0.008: total length in whole millimetres.
        {4, 0, "n:1"}, {4, 1, "n:16"}, {4, 2, "s:HRB400"}, {4, 3, "s:否"}, {4, 4, "s: "}, {4, 5, "n:6"},
        {4, 6, "n:3200"}, {4, 7, "n:5.051"}, {4, 8, "n:19200"}, {4, 9, "n:30.304"},
        {5, 0, "n:2"}, {5, 6, "n:3000"}, {5, 8, "n:6000"},
        {14, 1, "s:AT2"}, {14, 0, "-"},
        {15, 0, "n:1"}, {15, 1, "s:AT1"}, {15, 2, "s:M1"}, {15, 3, "s:吊钉"}, {15, 5, "n:4"}, {15, 6, "s:吊装用"},
        {16, 0, "n:2"}, {16, 2, "s:D1"}, {16, 5, "n:2"}, {17, 0, "-"}};
    for (size_t i = 0; i < std::size(diameters); ++i)
        cells.push_back({6 + int(i), 1, "n:" + std::to_string(diameters[i].second)});
    const auto lines = testsupport::roundTripBook(book, "rows", cells);
    if (GetParam() == xl::Book::Kind::Xlsx) {
        for (const char* line : {"merge B16:B17", "row 5 85.0000", "extent 189 94"})
            EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
    } else {
        EXPECT_TRUE(testsupport::hasDumpLine(lines, "merge 15 17 1 2")) << testsupport::joinedLines(lines);
    }
}

INSTANTIATE_TEST_SUITE_P(StairBookKinds, StairWorkbookRowsTest,
                         ::testing::Values(xl::Book::Kind::Xlsx, xl::Book::Kind::Xls),
                         [](const auto& info) { return info.param == xl::Book::Kind::Xlsx ? "xlsx" : "xls"; });
