// The job's detail sheets as a draughtsman checks their scales (tests/support/view_scale_check.py,
// ezdxf), the checks the sample's sheets pass too: every titled view at the sheet's scale or at a
// standard one written on the sheet, no text under 1.8 mm on paper (a dimension's number in a
// shrunk view, a table's or a note's text), no two views' boxes overlapping, no view past the
// drawing border, no text printed over another (on the sheets, their contents pages and the
// overviews), and every dimension of a view reading the same length whether a reader applies its
// linear factor or prints its text.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"

namespace jobtest {

// sheets: storey files of detail sheets; overviews: files of tables only (their texts checked).
inline void expectSheetsAtTheirScales(const std::vector<std::filesystem::path>& sheets,
                                      const std::vector<std::filesystem::path>& overviews)
{
    static const std::set<double> standard = {10, 15, 20, 25, 30, 40, 50, 60, 75, 100, 125, 150, 200};
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    std::vector<std::filesystem::path> files = sheets;
    files.insert(files.end(), overviews.begin(), overviews.end());
    std::vector<std::future<std::pair<int, std::string>>> runs;
    for (const auto& file : files)
        runs.push_back(std::async(std::launch::async, [&script, file] {
            std::string raw;
            const int rc = testsupport::runProgram({testsupport::debianPython(), script, file.string()}, &raw);
            return std::make_pair(rc, raw);
        }));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        const auto [rc, raw] = runs[i].get();
        ASSERT_EQ(rc, 0) << raw.substr(0, 2000);
        const bool sheet = i < sheets.size();
        size_t sheetCount = 0;
        std::istringstream lines(raw);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> f = testsupport::tabFields(line);
            if (f[0] == "textover" ||
                (sheet && (f[0] == "small" || f[0] == "tablesmall" || f[0] == "overlap" || f[0] == "outside"))) {
                ADD_FAILURE() << line;
            } else if (f[0] == "sheet") {
                ++sheetCount;
            } else if (sheet && f[0] == "view") {
                ASSERT_EQ(f.size(), 6u) << line;
                const double n = std::stod(f[4]);
                EXPECT_TRUE(standard.count(std::round(n)) && std::abs(n - std::round(n)) < 1e-3) << line;
                EXPECT_EQ(f[5], "1") << "scale not written: " << line;
            } else if (sheet && f[0] == "dim") {
                ASSERT_EQ(f.size(), 6u) << line;
                const double length = std::stod(f[3]);
                if (std::abs(std::stod(f[5]) - length) > 0.5)
                    EXPECT_FALSE(f[4].empty()) << "prints the drawing's length: " << line;
                if (!f[4].empty() && f[4].find_first_not_of("0123456789.") == std::string::npos)
                    EXPECT_NEAR(length, std::stod(f[4]), 0.5) << line;
            }
        }
        if (sheet)
            EXPECT_GT(sheetCount, 0u) << raw.substr(0, 2000);
    }
}

}  // namespace jobtest
