// A build that crashes on purpose leaves a text report whose backtrace names the crashing
// function; addr2line, given the report's address and load map, names the same function.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "AppProcess.h"
#include "TestRegex.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> reportsIn(const fs::path& folder)
{
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".dmp")
            reports.push_back(entry.path());
    std::sort(reports.begin(), reports.end());
    return reports;
}

// The function addr2line finds for the frame of the report that names function.
std::string addr2lineOfFrame(const std::string& report, const std::string& function, const fs::path& program)
{
    std::istringstream lines(report);
    std::string line;
    unsigned long long address = 0;
    unsigned long long base = 0;
    bool inMaps = false;
    while (std::getline(lines, line)) {
        if (line == "maps:") {
            inMaps = true;
            continue;
        }
        if (!inMaps && address == 0 && line.find(function) != std::string::npos) {
            const size_t open = line.rfind("[0x");
            if (open != std::string::npos)
                address = std::strtoull(line.c_str() + open + 1, nullptr, 16);
        }
        // "start-end perms offset dev inode path": the mapping at file offset 0 is the load base.
        if (inMaps && base == 0 && line.find(program.string()) != std::string::npos) {
            std::istringstream fields(line);
            std::string range, perms, offset;
            fields >> range >> perms >> offset;
            if (std::strtoull(offset.c_str(), nullptr, 16) == 0)
                base = std::strtoull(range.c_str(), nullptr, 16);
        }
    }
    if (address == 0 || base == 0)
        return "(address or base not in report)";
    std::ostringstream hex;
    hex << "0x" << std::hex << (address - base);
    std::string out = apptest::capture({"/usr/bin/addr2line", "-f", "-C", "-e", program.string(), hex.str()});
    return out.substr(0, out.find('\n'));
}

TEST(CrashReportTest, SegmentationFaultReportNamesTheFunctionAsAddr2lineDoes)
{
    testsupport::TempDir dir;
    const fs::path dump = dir.path() / "dump";
    const fs::path probe = apptest::crashProbeProgram();
    ASSERT_TRUE(fs::exists(probe)) << probe;
    for (int run = 0; run < 2; ++run) {
        apptest::Child child = apptest::startChild({probe.string(), dump.string(), "segv", "测试 user/../x"},
                                                   dir.path(), {}, dir.path() / "out.txt");
        EXPECT_EQ(apptest::waitChild(child, 20000), 128 + SIGSEGV);
    }
    // Two crashes, two reports: a second crash in the same second never replaces the first.
    const std::vector<fs::path> reports = reportsIn(dump);
    ASSERT_EQ(reports.size(), 2u);
    const std::string name = reports[0].filename().string();
    EXPECT_TRUE(testsupport::Regex("DumpV2600_1-\\d{8}-\\d{6}_测试_user____x(_2)?\\.dmp").matches(name)) << name;
    EXPECT_TRUE(fs::exists(reports[0].string() + ".ask"));

    const std::string report = testsupport::readFileBytes(reports[0]);
    EXPECT_NE(report.find("reason: SIGSEGV (11)"), std::string::npos) << report;
    EXPECT_NE(report.find("kvtaProbeCrashHere"), std::string::npos) << report;
    EXPECT_EQ(addr2lineOfFrame(report, "kvtaProbeCrashHere", probe), "kvtaProbeCrashHere(int)");
    EXPECT_NE(testsupport::readFileBytes(dir.path() / "out.txt").find("report written to"), std::string::npos);
}

// Without a folder (the test programs' way) the report goes to standard error, no file is left
// behind, and the process still dies of the signal.
TEST(CrashReportTest, WithoutAFolderTheReportGoesToStandardError)
{
    testsupport::TempDir dir;
    apptest::Child child =
        apptest::startChild({apptest::crashProbeProgram().string(), "-", "segv"}, dir.path(), {}, dir.path() / "out.txt");
    EXPECT_EQ(apptest::waitChild(child, 20000), 128 + SIGSEGV);
    const std::string out = testsupport::readFileBytes(dir.path() / "out.txt");
    EXPECT_NE(out.find("reason: SIGSEGV (11)"), std::string::npos) << out;
    EXPECT_NE(out.find("kvtaProbeCrashHere"), std::string::npos) << out;
    EXPECT_NE(out.find("maps:"), std::string::npos) << out;
    EXPECT_EQ(out.find("report written to"), std::string::npos) << out;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "out.txt");
}

TEST(CrashReportTest, UncaughtExceptionReportsThroughTerminate)
{
    testsupport::TempDir dir;
    const fs::path dump = dir.path() / "dump";
    apptest::Child child = apptest::startChild({apptest::crashProbeProgram().string(), dump.string(), "terminate"},
                                               dir.path(), {}, dir.path() / "out.txt");
    EXPECT_EQ(apptest::waitChild(child, 20000), 128 + SIGABRT);
    const std::vector<fs::path> reports = reportsIn(dump);
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = testsupport::readFileBytes(reports[0]);
    EXPECT_NE(report.find("reason: std::terminate"), std::string::npos) << report;
    EXPECT_NE(report.find("kvtaProbeThrowHere"), std::string::npos) << report;
}

}  // namespace
