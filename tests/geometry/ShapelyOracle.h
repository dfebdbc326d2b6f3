// Runs a Python snippet under Debian's python3 with Shapely (GEOS), a geometry library nobody
// here wrote. Input and output are lines of whitespace-separated numbers; the snippet reads
// `rows` (a list of lists of floats) and prints its answers one line per case.
#pragma once

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace zel::test {

inline std::vector<std::vector<double>> runShapely(const std::string& body, const std::string& input, int* exitCode = nullptr)
{
    const std::string script =
        "import sys\n"
        "from shapely.geometry import Polygon, Point, LineString, MultiPolygon\n"
        "from shapely.ops import unary_union\n"
        "rows = [[float(v) for v in l.split()] for l in sys.stdin.read().splitlines() if l.strip()]\n" +
        body;
    std::string out;
    const int rc = testsupport::runProgram({"/usr/bin/python3", "-c", script}, &out, input);
    if (exitCode) *exitCode = rc;
    std::vector<std::vector<double>> result;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<double> row;
        const char* p = line.data();
        const char* end = p + line.size();
        while (p < end) {
            while (p < end && *p == ' ') ++p;
            if (p >= end) break;
            double v = 0;
            auto [next, ec] = std::from_chars(p, end, v);
            if (ec != std::errc()) break;
            row.push_back(v);
            p = next;
        }
        result.push_back(std::move(row));
    }
    return result;
}

// Numbers written so that Python reads back exactly the float we hold.
inline void putNumber(std::string& s, double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, end);
    s.push_back(' ');
}

}  // namespace zel::test
