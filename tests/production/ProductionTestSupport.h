// Helpers of the Excel export tests: cell texts of our own sheets, a folder per test program, the
// independent readers (openpyxl through the shared dump, xlrd, LibreOffice's CSV export) and the
// check of the data books' bar-row totals on what those readers read.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "rebar/RebarData.h"
#include "WorkbookCheck.h"
#include "xl/Sheet.h"

namespace productiontest {

// "s:TEXT", "n:NUMBER" (whole numbers without decimals) or "-" for an empty cell.
inline std::string cellText(const xl::Sheet& sheet, int row, int col)
{
    if (sheet.cellType(row, col) == xl::CELLTYPE_NUMBER) {
        const double v = sheet.readNum(row, col);
        if (v == std::round(v))
            return "n:" + std::to_string(std::llround(v));
        return "n:" + std::to_string(v);
    }
    const char* s = sheet.readStr(row, col);
    return s && *s ? std::string("s:") + s : std::string("-");
}

// The merge holding the cell as "r1-r2,c1-c2", or "-".
inline std::string mergeAt(const xl::Sheet& sheet, int row, int col)
{
    int r1, r2, c1, c2;
    if (!sheet.getMerge(row, col, &r1, &r2, &c1, &c2))
        return "-";
    return std::to_string(r1) + "-" + std::to_string(r2) + "," + std::to_string(c1) + "-" + std::to_string(c2);
}

// Rows whose cell in column col reads text (as cellText gives it).
inline std::vector<int> rowsWith(const xl::Sheet& sheet, int col, const std::string& text)
{
    std::vector<int> rows;
    for (int r = 0; r < sheet.lastRow(); ++r)
        if (cellText(sheet, r, col) == text)
            rows.push_back(r);
    return rows;
}

// xlrd's dump of an .xls book (tests/data/xl/dump_xls.py); empty when xlrd failed.
inline std::vector<std::string> dumpXls(const std::string& path)
{
    std::string out;
    if (testsupport::runProgram({testsupport::debianPython(), (testsupport::dataDir() / "xl" / "dump_xls.py").string(),
                                 path},
                                &out) != 0)
        return {};
    std::vector<std::string> lines;
    size_t s = 0;
    for (size_t e; (e = out.find('\n', s)) != std::string::npos; s = e + 1)
        lines.push_back(out.substr(s, e - s));
    return lines;
}

// LibreOffice converts every sheet of the .xlsx book to CSV; compare_csv.py checks that those
// values equal openpyxl's. "ok" or what differed.
inline std::string libreOfficeAgrees(const std::string& path, const std::filesystem::path& dir)
{
    return testsupport::libreOfficeAgrees({path}, dir);
}

// LibreOffice converts an .xls book to .xlsx (for openpyxl to read its pictures); the new path or
// empty.
inline std::string xlsToXlsx(const std::string& path, const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir / "conv");
    std::string out;
    if (testsupport::runProgram({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                 "--convert-to", "xlsx", "--outdir", (dir / "conv").string(), path},
                                &out) != 0)
        return {};
    const auto converted = dir / "conv" / (std::filesystem::path(path).stem().string() + ".xlsx");
    return std::filesystem::exists(converted) ? converted.string() : std::string();
}

// The cells of a dump (openpyxl's or xlrd's: "cell REF s:TEXT|n:NUMBER"), by zero-based row and
// column.
inline std::map<std::pair<int, int>, std::string> dumpedCells(const std::vector<std::string>& lines)
{
    std::map<std::pair<int, int>, std::string> cells;
    for (const std::string& line : lines) {
        if (line.rfind("cell ", 0) != 0)
            continue;
        const size_t space = line.find(' ', 5);
        if (space == std::string::npos)
            continue;
        const std::string ref = line.substr(5, space - 5);
        int col = 0;
        size_t i = 0;
        for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i)
            col = col * 26 + (ref[i] - 'A' + 1);
        cells[{std::stoi(ref.substr(i)) - 1, col - 1}] = line.substr(space + 1);
    }
    return cells;
}

inline double dumpedNumber(const std::string& cell)
{
    return cell.rfind("n:", 0) == 0 ? std::stod(cell.substr(2)) : std::nan("");
}

// The number after the colon of "s:...：X kg" style texts of the data row.
inline double weightInText(const std::string& cell)
{
    const size_t colon = cell.rfind("：");
    return colon == std::string::npos ? std::nan("") : std::stod(cell.substr(colon + std::string("：").size()));
}

// Every bar row of every block: the total count is the group's (count x components), and the
// total length and weight beside it are of the same bars: total count x unit length, and that
// length's steel weight; the block's weights add up to the components times the member's bar
// weight. Returns the number of bar rows checked.
inline int checkBarRowTotals(const std::vector<std::string>& dump)
{
    const auto cells = dumpedCells(dump);
    auto at = [&](int r, int c) {
        const auto it = cells.find({r, c});
        return it == cells.end() ? std::string("-") : it->second;
    };
    int checked = 0;
    for (const auto& [key, text] : cells) {
        if (key.second != 0 || text != "s:钢筋类型")
            continue;
        const int header = key.first;
        // The block's data row: the nearest above that gives the component count (a slab group
        // spans several rows).
        int dataRow = header - 1;
        while (dataRow > 0 && at(dataRow, 4).rfind("s:构件数量:", 0) != 0)
            --dataRow;
        const std::string countText = at(dataRow, 4);
        EXPECT_EQ(countText.rfind("s:构件数量:", 0), 0u) << countText;
        if (countText.rfind("s:构件数量:", 0) != 0)
            continue;
        const int n = std::stoi(countText.substr(std::string("s:构件数量:").size()));
        // Bars and, where the block gives it, truss bars of one component.
        double perComponent = weightInText(at(dataRow, 5));
        if (at(dataRow, 7).rfind("s:单构件桁架筋总重：", 0) == 0)
            perComponent += weightInText(at(dataRow, 7));
        double groupWeight = 0;
        EXPECT_NE(at(header + 1, 0), "-") << "a block without bar rows";
        for (int r = header + 1; at(r, 0) != "-" && at(r, 0) != "s:预埋编号" && at(r, 0) != "s:预埋类别"; ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 1) + " " + at(r, 0));
            const double count = dumpedNumber(at(r, 5)), total = dumpedNumber(at(r, 6));
            const double unit = dumpedNumber(at(r, 7)), length = dumpedNumber(at(r, 8));
            const double weight = dumpedNumber(at(r, 9)), diameter = dumpedNumber(at(r, 2));
            EXPECT_EQ(total, count * n);
            // Unit length and total length are each rounded to 3 decimals.
            EXPECT_NEAR(length, total * unit, 0.0005 * total + 0.0011);
            const double steel = zel::RebarData::computeSteelWeight(float(diameter / 2000.0), float(length));
            EXPECT_NEAR(weight, steel, 0.01 * steel + 0.002);
            groupWeight += weight;
            ++checked;
        }
        EXPECT_NEAR(groupWeight, n * perComponent, 0.002 * n * perComponent + 0.01);
    }
    return checked;
}

}  // namespace productiontest
