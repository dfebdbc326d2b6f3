// A book the program wrote, saved and read back: its cells as our own reader reads them against
// the texts expected, then openpyxl's (.xlsx, after the soundness checks) or xlrd's (.xls) dump;
// and the column widths the row writers are measured against.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace testsupport {

// "s:TEXT", "n:12" for a whole number, "n:0.518" (three decimals) for another, "-" for a cell
// without text or number.
inline std::string readBackCell(xl::Sheet& sheet, int row, int col)
{
    if (sheet.cellType(row, col) == xl::CELLTYPE_NUMBER) {
        const double v = sheet.readNum(row, col);
        if (v == std::round(v))
            return "n:" + std::to_string(std::lround(v));
        char text[40];
        std::snprintf(text, sizeof text, "n:%.3f", v);
        return text;
    }
    const char* s = sheet.readStr(row, col);
    return s ? std::string("s:") + s : std::string("-");
}

// Sets the column to the first width (in steps of 1/256 character from 1) that gives px pixels;
// fails the test when none below 80 characters does.
inline void setColumnWidthPx(xl::Sheet& sheet, int column, int px)
{
    for (double w = 1; w < 80; w += 1.0 / 256) {
        sheet.setCol(column, column, w);
        if (sheet.colWidthPx(column) == px)
            return;
    }
    FAIL() << "no width gives " << px << " px";
}

// A cell's expected text as readBackCell gives it.
struct CellExpect {
    int row, col;
    std::string text;
};

// Saves the book as <name>.xlsx or <name>.xls in dir (in a scratch folder of the call's own when
// dir is empty), reads it back with our reader and checks the cells of the sheet at sheetIndex;
// returns the independent reader's dump, one fact a line, and fails the test when it is empty.
inline std::vector<std::string> roundTripBook(xl::Book& book, const std::string& name,
                                              const std::vector<CellExpect>& cells, int sheetIndex = 0,
                                              const std::filesystem::path& dir = {})
{
    const bool xlsx = book.isXlsx();
    std::optional<TempDir> scratch;
    if (dir.empty())
        scratch.emplace("workbook");
    const std::filesystem::path folder = dir.empty() ? scratch->path() : dir;
    const std::string path = (folder / (name + (xlsx ? ".xlsx" : ".xls"))).string();
    EXPECT_TRUE(book.save(path)) << book.errorMessage();
    xl::Book back(xlsx ? xl::Book::Kind::Xlsx : xl::Book::Kind::Xls);
    EXPECT_TRUE(back.load(path)) << back.errorMessage();
    xl::Sheet* sheet = back.getSheet(sheetIndex);
    EXPECT_NE(sheet, nullptr);
    if (sheet) {
        for (const CellExpect& e : cells)
            EXPECT_EQ(readBackCell(*sheet, e.row, e.col), e.text) << name << " row " << e.row << " col " << e.col;
    }
    std::vector<std::string> lines;
    if (xlsx) {
        EXPECT_EQ(validateWorkbook(path), "ok");
        lines = dumpWorkbook(path);
    } else {
        std::string out;
        EXPECT_EQ(runProgram({debianPython(), (dataDir() / "xl" / "dump_xls.py").string(), path}, &out), 0) << out;
        size_t start = 0;
        for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(out.substr(start, end - start));
        if (start < out.size())
            lines.push_back(out.substr(start));
    }
    EXPECT_FALSE(lines.empty());
    return lines;
}

// The lines of a dump that follow "sheet NAME", up to the next sheet.
inline std::vector<std::string> dumpLinesOfSheet(const std::vector<std::string>& lines, const std::string& name)
{
    std::vector<std::string> out;
    bool in = false;
    for (const auto& line : lines) {
        if (line.rfind("sheet ", 0) == 0)
            in = line == "sheet " + name;
        else if (in)
            out.push_back(line);
    }
    return out;
}

}  // namespace testsupport
