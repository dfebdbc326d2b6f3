// A column without a column setting made precast gets the default one ("默认柱详图"); its outputs
// then carry its bars. The sheet of the drawing export, read by ezdxf (column_sheet_bars.py): bar
// layers with entities, the bar schedule with a row of every bar group and its weights, the
// column's height dimensioned. The Excel books, read by openpyxl: bar rows in the data book and the
// single-member bar list, and nonzero weights in every weight column of every book.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "../column/bars/ColumnStackFixture.h"
#include "ProductionTestSupport.h"
#include "RecordingConsole.h"
#include "ScriptRows.h"
#include "column/ColumnSetting2.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "foundation/CurrentUser.h"
#include "layout/LayoutManager.h"
#include "model/UndoBase.h"
#include "os/MessageBox.h"
#include "production/WorkbookExport.h"
#include "rebar/RebarGroupRecord.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// One column of the stack without a column setting, made precast the way the prefabrication
// panel does it and regenerated as the frame would.
struct DefaultedColumn {
    zel::testing::ColumnStack stack{1};
    std::shared_ptr<Column2> column = stack.column(0, 3, 4, "");
    os::ScriptedMessageBoxes boxes;

    DefaultedColumn()
    {
        column->name = "KZ9";
        column->verbatimName = 1;
        column->setSixFlags(1);
        column->regenerate();
        UndoBase* group = nullptr;
        assigned = column->assignDefaultDetailWithUndo(group);
        column->regenerate();
        boxes.answers.assign(8, os::MessageBoxAnswer::Yes);
        os::setMessageBoxBackend(&boxes);
    }
    ~DefaultedColumn() { os::setMessageBoxBackend(nullptr); }
    bool assigned = false;
};

std::multimap<std::string, std::vector<std::string>> readSheet(const fs::path& path, std::string& raw)
{
    return testsupport::readScriptRows("tests/production/column_sheet_bars.py", path.string(), raw);
}

bool isPositiveNumber(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && v > 0;
}

TEST(DefaultColumnSetting, SheetCarriesBarsTheirScheduleAndTheHeight)
{
    LayoutManager layouts;
    testsupport::RecordingConsole console;
    DefaultedColumn d;
    ASSERT_TRUE(d.assigned);
    ASSERT_EQ(d.column->layerColours, 1);
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {&d.stack.floor(0)};
    refreshExportMembers(d.stack.floor(0), kExportColumns);
    ASSERT_EQ(exportColumnDrawings(d.stack.manager.currentBuilding(), parm), 0)
        << (console.lines.empty() ? "" : console.lines.back().text);
    for (const auto& line : console.lines)
        EXPECT_EQ(line.text.find("没有柱详图"), std::string::npos) << line.text;

    const fs::path file =
        dir.path() / ("VAZozoruz-柱_" + std::to_string(d.stack.floor(0).startFloorNumber()) + "F.dxf");
    ASSERT_TRUE(fs::exists(file));
    std::string raw;
    if (const char* keep = std::getenv("KVTA_KEEP_SHEET"))
        fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
    const auto rows = readSheet(file, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;

    // The bars are drawn: vertical bars and hoops on their layers.
    std::map<std::string, int> layers;
    for (auto [it, end] = rows.equal_range("layer"); it != end; ++it)
        layers[it->second.at(0)] = std::stoi(it->second.at(1));
    EXPECT_GT(layers["PC-纵筋"], 0) << raw;
    EXPECT_GT(layers["PC-箍筋"], 0) << raw;

    // The bar schedule: a row of every listed bar group (its legend code) and a positive total.
    ASSERT_FALSE(d.column->rebarGroupRecords.empty());
    std::map<std::string, std::vector<std::string>> tables;
    for (auto [it, end] = rows.equal_range("table"); it != end; ++it)
        tables[it->second.at(0)].push_back(it->second.size() > 1 ? it->second.at(1) : "");
    ASSERT_EQ(tables.size(), 1u) << raw;
    const std::vector<std::string>& schedule = tables.begin()->second;
    int listed = 0;
    for (const RebarGroupRecord& r : d.column->rebarGroupRecords) {
        if (!r.bar || r.barClassCode == 56)
            continue;
        ++listed;
        EXPECT_NE(std::find(schedule.begin(), schedule.end(), r.legendCode), schedule.end()) << r.legendCode;
    }
    EXPECT_GE(listed, 2);
    size_t weights = 0;
    for (const std::string& text : schedule)
        weights += isPositiveNumber(text) && text.find('.') != std::string::npos;
    EXPECT_GE(weights, size_t(2 * listed + 1)) << "unit weights, subtotals and the total";

    // The column's height (its concrete body) is dimensioned: a chain of vertical dimensions on
    // one dimension line runs from the foot of the body to its top.
    const double height = std::round(double(d.column->columnHeight() - d.column->getSetting().mOnsiteHeight_Bottom) * 1000.0);
    ASSERT_GT(height, 0);
    std::map<std::pair<std::string, long>, std::vector<std::pair<double, double>>> chains;
    for (auto [it, end] = rows.equal_range("dimension"); it != end; ++it) {
        const auto& f = it->second;
        if (std::fabs(std::stod(f.at(3)) - 90) > 1e-6)
            continue;
        const double a = std::stod(f.at(7)), b = std::stod(f.at(9));
        chains[{f.at(0), std::lround(std::stod(f.at(4)))}].push_back({std::min(a, b), std::max(a, b)});
    }
    bool measured = false;
    for (auto& [line, spans] : chains) {
        std::sort(spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size() && !measured; ++i) {
            double reach = spans[i].second;
            for (size_t j = i + 1; j < spans.size() && std::fabs(spans[j].first - reach) < 0.6; ++j) {
                measured |= std::fabs(reach - spans[i].first - height) < 0.6;
                reach = spans[j].second;
            }
            measured |= std::fabs(reach - spans[i].first - height) < 0.6;
        }
    }
    EXPECT_TRUE(measured) << height << "\n" << raw;
}

// The weight columns of a dumped book: a header cell naming a weight in kilograms or tonnes, and
// the values below it in the same column: numbers, and products of two cells ("=H4*J4", which
// openpyxl hands over as the formula) worked out from the cells they name.
std::map<std::string, std::vector<double>> weightColumns(const std::vector<std::string>& dump)
{
    const auto cells = productiontest::dumpedCells(dump);
    auto valueOf = [&](const std::pair<int, int>& at) -> double {
        const auto it = cells.find(at);
        if (it == cells.end())
            return std::nan("");
        const std::string& v = it->second;
        if (v.rfind("n:", 0) == 0)
            return productiontest::dumpedNumber(v);
        auto cellAt = [&](const std::string& ref) {
            int col = 0;
            size_t i = 0;
            for (; i < ref.size() && std::isupper(static_cast<unsigned char>(ref[i])); ++i)
                col = col * 26 + (ref[i] - 'A' + 1);
            return std::pair<int, int>{std::stoi(ref.substr(i)) - 1, col - 1};
        };
        const size_t times = v.find('*');
        if (v.rfind("s:=", 0) == 0 && times != std::string::npos) {
            const auto a = cells.find(cellAt(v.substr(3, times - 3)));
            const auto b = cells.find(cellAt(v.substr(times + 1)));
            if (a != cells.end() && b != cells.end())
                return productiontest::dumpedNumber(a->second) * productiontest::dumpedNumber(b->second);
        }
        return std::nan("");
    };
    std::map<std::string, std::vector<double>> out;
    for (const auto& [at, text] : cells) {
        const size_t open = text.find("(");
        if (text.find("重") == std::string::npos || open == std::string::npos ||
            (text.find("kg", open) == std::string::npos && text.find("(t", open) == std::string::npos))
            continue;
        std::vector<double>& values = out[text];
        for (const auto& [below, value] : cells)
            if (below.second == at.second && below.first > at.first &&
                (value.rfind("n:", 0) == 0 || value.rfind("s:=", 0) == 0))
                values.push_back(valueOf(below));
    }
    return out;
}

TEST(DefaultColumnSetting, BooksListItsBarsWithTheirWeights)
{
    DefaultedColumn d;
    ASSERT_TRUE(d.assigned);
    // Company 10 writes all four books.
    struct Company {
        Company() { setAccountCompanyNumber(10); }
        ~Company() { setAccountCompanyNumber(0); }
    } company;
    testsupport::TempDir dir;
    ExportDxfParm parm;
    parm.memberKind = 2;
    parm.floors = {&d.stack.floor(0)};
    ASSERT_TRUE(exportExcelWorkbooksTo(parm, dir.str(), nullptr));
    const ExcelExportNames names = excelExportNames(dir.str(), "VAZozoruz", 2, 10, false);
    const std::vector<std::string> books = {names.statistics, names.componentList, names.rebarDetail, names.dataBook};
    const auto dumps = testsupport::dumpWorkbooks(books);
    ASSERT_EQ(dumps.size(), books.size());
    for (size_t b = 0; b < books.size(); ++b) {
        SCOPED_TRACE(books[b]);
        ASSERT_FALSE(dumps[b].empty());
        // Every weight column holds weights, and none is zero.
        for (const auto& [header, values] : weightColumns(dumps[b])) {
            SCOPED_TRACE(header);
            EXPECT_FALSE(values.empty());
            for (double v : values)
                EXPECT_GT(v, 0.0);
        }
    }
    // Weight columns where the bars are listed: the cutting list, the single-member list and the
    // data book, which also checks its totals.
    EXPECT_FALSE(weightColumns(dumps[0]).empty());
    EXPECT_FALSE(weightColumns(dumps[2]).empty());
    EXPECT_GE(productiontest::checkBarRowTotals(dumps[3]), 2);
    EXPECT_TRUE(testsupport::hasDumpLine(dumps[3], "cell E2 s:构件数量:1")) << testsupport::joinedLines(dumps[3]);
}

}  // namespace
}  // namespace zel
