// The member statistics sheet "统计一览" of the member books: per floor the title, the headers,
// the members of the kind in export order (beams and columns only when prefabricated), the
// reverse models of the kind and the gap; read back by our reader and by openpyxl / xlrd.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "../column_bars/ColumnStackFixture.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "dxf/ExportDxfParm.h"
#include "production/MemberStatisticsSheets.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;

namespace {

std::string memberCell(xl::Sheet& sheet, int row, int col)
{
    if (sheet.cellType(row, col) == xl::CELLTYPE_NUMBER) {
        const double v = sheet.readNum(row, col);
        return "n:" + std::to_string(std::lround(v)) + (v == std::round(v) ? "" : "~");
    }
    const char* s = sheet.readStr(row, col);
    return s ? std::string("s:") + s : std::string("-");
}

std::shared_ptr<PlateInfo> memberPlate(const std::string& number, int count, float volume, float weight)
{
    auto p = std::make_shared<PlateInfo>();
    p->number = number;
    p->totalCount = count;
    p->volume = volume;
    p->weight = weight;
    p->length = 0.6f;
    p->width = 0.6f;
    p->thickness = 2.4f;
    p->concreteGrade = 2;
    return p;
}

// A reverse model standing for that member type, with bar rows weighing 4 + 6 kg.
std::shared_ptr<VirtualRevModel> memberModel(uint32_t type, std::vector<std::shared_ptr<PlateInfo>> plates)
{
    auto model = makeObject<VirtualRevModel>();
    model->memberType = type;
    model->record = std::make_shared<TabPhaseResoult>();
    model->record->plate = plates.front();
    model->record->morePlates.assign(plates.begin() + 1, plates.end());
    for (float w : {4.0f, 6.0f}) {
        auto bar = std::make_shared<rebarInfo>();
        bar->totalWeight = w;
        model->record->rebars.push_back(bar);
    }
    return model;
}

class MemberStatisticsSheetTest : public ::testing::TestWithParam<xl::Book::Kind> {};

}  // namespace

TEST_P(MemberStatisticsSheetTest, ColumnsInExportOrderThenTheirReverseModels)
{
    zel::testing::ColumnStack stack(2);
    stack.floor(0).storeyCount = 3;
    for (const char* name : {"10", "9", "3"}) {
        auto c = stack.column(0, float(std::atoi(name)), 0);
        c->name = name;
        c->setDetailFlag(1);
    }
    auto plain = stack.column(0, 20, 0);  // not prefabricated: not listed, no serial
    plain->name = "1";
    plain->setDetailFlag(0);
    // A column model of three entries, then models the column sheet leaves out (beam, slab).
    stack.floor(0).addChild(memberModel(
        0x2000, {memberPlate("KZ1", 3, 1.2345f, 2.5f), memberPlate("KZ2", 1, 0.5f, 1.0f), memberPlate("KZ3", 2, 1, 1)}));
    stack.floor(0).addChild(memberModel(0x200, {memberPlate("KL1", 1, 1, 1)}));
    stack.floor(0).addChild(memberModel(0x100000, {memberPlate("B1", 1, 1, 1)}));

    ExportDxfParm parm;
    parm.floors = {&stack.floor(0), &stack.floor(1)};
    xl::Book book(GetParam());
    xl::Format* centre = book.addFormat();
    xl::Format* wrap = book.addFormat();
    EXPECT_EQ(writeComponentStatisticsSheet(parm, MemberBookKind::Column, nullptr, centre, wrap, nullptr), 0);
    xl::Sheet* sheet = book.addSheet("Sheet1");
    EXPECT_EQ(writeComponentStatisticsSheet(parm, MemberBookKind::Column, sheet, centre, wrap, nullptr), 4);
    EXPECT_EQ(std::string(sheet->name()), "统计一览");

    const std::string second = "构件统计一览表(第" + stack.floor(1).floorRangeText() + "层)";
    const struct {
        int row, col;
        std::string text;
    } cells[] = {
        {0, 0, "s:构件统计一览表(第" + stack.floor(0).floorRangeText() + "层)"}, {2, 0, "s:序号"},
        {2, 1, "s:构件名称"}, {2, 12, "s:总重量(t)"},
        // Members in natural order of their names, one each whatever the storeys.
        {3, 0, "n:1"}, {3, 1, "s:3"}, {3, 9, "n:1"}, {4, 0, "n:2"}, {4, 1, "s:9"}, {5, 0, "n:3"}, {5, 1, "s:10"},
        // The reverse model: one serial over its three entries, weights in tonnes as drawn.
        {6, 0, "n:4"}, {6, 1, "s:KZ1"}, {6, 2, "n:600"}, {6, 4, "n:2400"}, {6, 5, "s:1.235"}, {6, 6, "s:C30"},
        {6, 7, "s:10.000"}, {6, 8, "s:2.500"}, {6, 9, "n:3"}, {6, 10, "s:30.000"}, {6, 11, "s:3.704"},
        {6, 12, "s:7.500"}, {7, 0, "n:4"}, {7, 1, "s:KZ2"}, {7, 7, "s:10.000"}, {7, 10, "s:10.000"},
        {8, 0, "n:4"}, {8, 1, "s:KZ3"}, {9, 0, "-"}, {9, 1, "-"},
        // Ten blank rows, then the empty floor's title and headers.
        {19, 0, "s:" + second}, {21, 0, "s:序号"}, {22, 0, "-"}};

    const bool xlsx = book.isXlsx();
    const auto dir = std::filesystem::temp_directory_path() / ("memberstats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (xlsx ? "stats.xlsx" : "stats.xls")).string();
    ASSERT_TRUE(book.save(path)) << book.errorMessage();
    xl::Book back(GetParam());
    ASSERT_TRUE(back.load(path)) << back.errorMessage();
    for (const auto& c : cells)
        EXPECT_EQ(memberCell(*back.getSheet(0), c.row, c.col), c.text) << "row " << c.row << " col " << c.col;
    if (xlsx) {
        EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
        const auto lines = testsupport::dumpWorkbook(path);
        for (const char* line : {"merge A1:M2", "merge A20:M21"})
            EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
    }
}

INSTANTIATE_TEST_SUITE_P(MemberBookKinds, MemberStatisticsSheetTest,
                         ::testing::Values(xl::Book::Kind::Xlsx, xl::Book::Kind::Xls),
                         [](const auto& info) { return info.param == xl::Book::Kind::Xlsx ? "xlsx" : "xls"; });
