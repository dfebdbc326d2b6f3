// Helpers of the Excel export tests: cell texts of our own sheets, a folder per test program and
// the independent readers (openpyxl through the shared dump, xlrd, LibreOffice's CSV export).
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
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

}  // namespace productiontest
