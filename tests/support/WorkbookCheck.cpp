#include "WorkbookCheck.h"

#include <algorithm>
#include <sstream>

#include "TestPaths.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

}  // namespace

std::vector<std::string> dumpWorkbook(const std::string& path)
{
    std::string out;
    const std::string script = std::string(KVTA_TEST_DATA_DIR) + "/xl/dump_xlsx.py";
    if (runProgram({debianPython(), script, path}, &out) != 0)
        return {};
    return lines(out);
}

std::string validateWorkbook(const std::string& path)
{
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/support/check_workbook.py";
    runProgram({debianPython(), script, path}, &out);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

bool hasDumpLine(const std::vector<std::string>& all, const std::string& line)
{
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::string joinedLines(const std::vector<std::string>& all)
{
    std::string s;
    for (const auto& l : all)
        s += l + "\n";
    return s;
}

}  // namespace testsupport
