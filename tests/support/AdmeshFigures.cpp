/*
 * Searches the report with one regular expression for each figure and converts the captured
 * number; a figure without a match keeps the struct's default of -1.
 */
#include "AdmeshFigures.h"

#include "TestRegex.h"

namespace testsupport {

AdmeshFigures admeshFigures(const std::string& report)
{
    AdmeshFigures f;
    if (auto m = Regex(R"(Volume\s*:\s*(-?[0-9.eE+-]+))").search(report))
        f.volume = std::stod((*m)[1]);
    if (auto m = Regex(R"(Total disconnected facets\s*:\s*(\d+))").search(report))
        f.disconnected = std::stoi((*m)[1]);
    if (auto m = Regex(R"(Backwards edges\s*:\s*(\d+))").search(report))
        f.backwards = std::stoi((*m)[1]);
    return f;
}

}  // namespace testsupport
