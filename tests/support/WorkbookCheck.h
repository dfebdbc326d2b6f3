// Workbooks the program writes, read back by independent readers: openpyxl's view of every cell,
// merge, width, height, font, fill and picture (tests/data/xl/dump_xlsx.py), and the soundness
// checks every written workbook must pass (tests/support/check_workbook.py).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One fact per line as tests/data/xl/dump_xlsx.py prints them; empty when the dump failed.
std::vector<std::string> dumpWorkbook(const std::string& path);
// "ok", or the faults found (one per line).
std::string validateWorkbook(const std::string& path);
bool hasDumpLine(const std::vector<std::string>& lines, const std::string& line);
std::string joinedLines(const std::vector<std::string>& lines);

}  // namespace testsupport
