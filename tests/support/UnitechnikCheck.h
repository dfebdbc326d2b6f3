// The Unitechnik files of an export read by the format's own layout (tests/exchange/
// unitechnik_export_check.py): block order and widths, no negative coordinate, the element's size
// as its outline, no two records alike, one file for each expected name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "TestPaths.h"
#include "TestSupport.h"

namespace testsupport {

// The expected file names written to `expectedFile`, then the check run on the folder `pxml`.
inline void expectUnitechnikFilesRead(const std::filesystem::path& pxml, const std::set<std::string>& expectedNames,
                                      const std::filesystem::path& expectedFile)
{
    std::string list;
    for (const std::string& name : expectedNames)
        list += name + "\n";
    writeFileBytes(expectedFile, list);
    std::string report;
    EXPECT_EQ(runProgram({debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/exchange/unitechnik_export_check.py",
                          pxml.string(), expectedFile.string()},
                         &report),
              0)
        << report;
}

}  // namespace testsupport
