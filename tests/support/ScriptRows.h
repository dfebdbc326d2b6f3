// What a read-back script prints of a file the program wrote (ezdxf's reading of a drawing, say),
// one tab-separated row a line, taken as rows keyed by their first field.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"

namespace testsupport {

// A script's rows by key: the first field of a line, then the rest of its fields.
using ScriptRows = std::multimap<std::string, std::vector<std::string>>;

// Runs the script (its path below the source folder, "tests/dxf/sheet_readback.py") on the file
// with Debian's Python; raw holds what it printed. Empty lines are passed over; no rows when the
// script fails.
inline ScriptRows readScriptRows(const std::string& script, const std::string& path, std::string& raw)
{
    ScriptRows rows;
    if (runProgram({debianPython(), std::string(KVTA_SOURCE_DIR) + "/" + script, path}, &raw) != 0)
        return rows;
    std::istringstream in(raw);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string f; std::getline(ls, f, '\t');)
            fields.push_back(f);
        if (fields.empty())
            continue;
        std::string key = std::move(fields.front());
        fields.erase(fields.begin());
        rows.emplace(std::move(key), std::move(fields));
    }
    return rows;
}

}  // namespace testsupport
