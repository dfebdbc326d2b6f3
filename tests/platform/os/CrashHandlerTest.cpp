#include <gtest/gtest.h>

#include <ctime>

#include "TestSupport.h"
#include "os/CrashHandler.h"

namespace {

TEST(CrashHandlerTest, ReportNameFollowsThePatternWithASafeUser)
{
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    EXPECT_EQ(os::crashReportName("DumpV2600_1-", local, "张三"), "DumpV2600_1-20260304-050607_张三.dmp");
    EXPECT_EQ(os::crashReportName("DumpV2600_1-", local, ""), "DumpV2600_1-20260304-050607_.dmp");
    EXPECT_EQ(os::crashReportName("DumpV2600_1-", local, "../etc/x y"), "DumpV2600_1-20260304-050607____etc_x_y.dmp");
}

TEST(CrashHandlerTest, PendingReportsAreThoseWithAMarker)
{
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.path() / "DumpV2600_1-20260101-000000_a.dmp", "r");
    testsupport::writeFileBytes(dir.path() / "DumpV2600_1-20260101-000000_a.dmp.ask", "");
    testsupport::writeFileBytes(dir.path() / "DumpV2600_1-20260101-000001_b.dmp", "r");
    testsupport::writeFileBytes(dir.path() / "lost.dmp.ask", "");  // marker without report
    EXPECT_EQ(os::pendingCrashReports(dir.str()), (std::vector<std::string>{"DumpV2600_1-20260101-000000_a.dmp"}));
    os::markCrashReportOffered(dir.str(), "DumpV2600_1-20260101-000000_a.dmp");
    EXPECT_TRUE(os::pendingCrashReports(dir.str()).empty());
}

}  // namespace
