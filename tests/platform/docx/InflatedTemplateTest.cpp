// A report template of some thirty kilobytes whose document.xml inflates to millions of empty
// elements: read by a fresh process of this program under a limit of address space a few hundred
// megabytes above its own at the start, and refused as too large rather than running out of memory.
#include "docx/ReportDocument.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExtraMegabytes = 400;

std::size_t virtualBytes()
{
    std::ifstream in("/proc/self/status");
    for (std::string key; in >> key;) {
        if (key == "VmSize:") {
            std::size_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

// The child: run only by the test below, told what by the environment.
TEST(InflatedTemplateChild, OpenOneFile)
{
    const char* file = std::getenv("KVTA_INFLATED_DOCX");
    const char* outcome = std::getenv("KVTA_INFLATED_OUTCOME");
    if (!file || !outcome)
        GTEST_SKIP() << "Run by the inflated template test in a process of its own";
    const std::string bytes = testsupport::readFileBytes(file);
    const rlim_t limit = virtualBytes() + (rlim_t(kExtraMegabytes) << 20);
    const rlimit rl{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &rl), 0);
    docx::ReportDocument doc;
    const bool opened = doc.openBytes(bytes);
    std::ofstream(outcome) << opened << ' ' << doc.lastError();
}

TEST(ReportDocument, RefusesAnInflatedMainPartWithinAFewHundredMegabytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit does not work with the sanitizers";
#endif
    testsupport::TempDir dir;
    const fs::path path = dir.path() / "inflated.docx";
    const fs::path report = dir.path() / "outcome.txt";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       (testsupport::dataDir() / "xl" / "make_inflating.py").string(), "docx-empty",
                                       path.string()},
                                      &out),
              0)
        << out;
    ASSERT_LT(fs::file_size(path), 200u * 1024);
    ::setenv("KVTA_INFLATED_DOCX", path.c_str(), 1);
    ::setenv("KVTA_INFLATED_OUTCOME", report.c_str(), 1);
    const int rc = testsupport::runProgram({"prlimit", "--cpu=60", fs::read_symlink("/proc/self/exe").string(),
                                            "--gtest_filter=InflatedTemplateChild.OpenOneFile"},
                                           &out);
    ::unsetenv("KVTA_INFLATED_DOCX");
    ::unsetenv("KVTA_INFLATED_OUTCOME");
    EXPECT_EQ(rc, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    ASSERT_TRUE(fs::exists(report)) << "the child died";
    EXPECT_EQ(testsupport::readFileBytes(report), "0 word/document.xml too large");
}

}  // namespace
