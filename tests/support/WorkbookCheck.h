// Workbooks the program writes, read back by independent readers: openpyxl's view of every cell,
// merge, width, height, font, fill and picture (tests/data/xl/dump_xlsx.py), and the soundness
// checks every written workbook must pass (tests/support/check_workbook.py), and LibreOffice's
// reading of the same books.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// One fact per line as tests/data/xl/dump_xlsx.py prints them; empty when the dump failed.
std::vector<std::string> dumpWorkbook(const std::string& path);
// The dumps of several workbooks, in order (one reader serves every read-back of the process).
std::vector<std::vector<std::string>> dumpWorkbooks(const std::vector<std::string>& paths);
// "ok", or the faults found (one per line).
std::string validateWorkbook(const std::string& path);
// validateWorkbook of each book, in order.
std::vector<std::string> validateWorkbooks(const std::vector<std::string>& paths);
// The text cells of the book (of the named sheets, every sheet when none is named) that hold a
// decimal number, one "SHEET!CELL TEXT" each (tests/support/number_cells.py); a line
// "reader failed" when the book could not be read.
std::vector<std::string> numericTextCells(const std::string& path, const std::vector<std::string>& sheets = {});
// The sheets of the book that do not print landscape, one page wide, with a print area, one
// "SHEET: what is missing" each (tests/support/print_setup.py); empty when every sheet does.
std::vector<std::string> sheetsNotPrintedOnePageWide(const std::string& path);
// "SHEET $FIRST:$LAST" for each sheet of the book that repeats rows at the top of every printed
// page, as openpyxl reads them ("计算书 $1:$1").
std::vector<std::string> repeatedHeadingRows(const std::string& path);
// A number as the dump prints it ("n:" and Python's repr of the float: "n:3.0", "n:0.518").
std::string dumpNumber(double value);
bool hasDumpLine(const std::vector<std::string>& lines, const std::string& line);
std::string joinedLines(const std::vector<std::string>& lines);
// LibreOffice headless converts every sheet of the .xlsx books to CSV (one run for them all,
// working under dir), and tests/data/xl/compare_csv.py checks that those values equal
// openpyxl's: "ok", or what differed, each line led by its book.
std::string libreOfficeAgrees(const std::vector<std::string>& books, const std::filesystem::path& dir);

}  // namespace testsupport
