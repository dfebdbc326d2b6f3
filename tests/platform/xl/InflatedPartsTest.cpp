// Workbooks of some tens of kilobytes whose parts inflate to tens of megabytes of empty elements,
// empty shared strings, one long shared string given to many cells, sheet after sheet of number
// cells or pictures of zeros: each is read by a fresh process of this program under a limit of
// address space a few hundred megabytes above its own at the start, and refused with the reader's
// message rather than running out of memory; a large book of honest cells is still read whole
// under the same limit.
#include "xl/Book.h"

#include "XlTestUtil.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using xltest::BookPtr;

std::size_t virtualBytes() {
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

// The child: run only by loadLimited, told what by the environment; writes the load's result and
// the book's message.
TEST(InflatedPartsChild, LoadOneFile) {
    const char* file = std::getenv("KVTA_INFLATED_BOOK");
    const char* outcome = std::getenv("KVTA_INFLATED_OUTCOME");
    const char* extra = std::getenv("KVTA_INFLATED_EXTRA_MB");
    if (!file || !outcome || !extra) GTEST_SKIP() << "Run by the inflated part tests in a process of its own";
    const std::string bytes = testsupport::readFileBytes(file);
    const rlim_t limit = virtualBytes() + (rlim_t(std::atoi(extra)) << 20);
    const rlimit rl{limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &rl), 0);
    BookPtr book(xl::xlCreateXMLBookA());
    const bool loaded = book->loadRaw(bytes.data(), bytes.size());
    std::ofstream report(outcome);
    report << loaded << ' ' << book->errorMessage();
    if (!loaded) return;
    long cells = 0;
    for (int i = 0; i < book->sheetCount(); ++i) {
        xl::Sheet* s = book->getSheet(i);
        for (int r = s->firstRow(); r < s->lastRow(); ++r)
            for (int c = s->firstCol(); c < s->lastCol(); ++c) cells += s->cellType(r, c) == xl::CELLTYPE_NUMBER;
    }
    report << ' ' << book->sheetCount() << ' ' << cells;
}

// What the child said: "0 part too large: ..." and the like, or "1 ok", the sheets and the number
// cells of a book read; empty when it died.
// Read with extraMegabytes of address space above the child's own at its start.
std::string loadLimited(const std::string& file, int extraMegabytes) {
    testsupport::TempDir dir;
    const fs::path report = dir.path() / "outcome.txt";
    ::setenv("KVTA_INFLATED_BOOK", file.c_str(), 1);
    ::setenv("KVTA_INFLATED_OUTCOME", report.c_str(), 1);
    ::setenv("KVTA_INFLATED_EXTRA_MB", std::to_string(extraMegabytes).c_str(), 1);
    std::string raw;
    const int rc = testsupport::runProgram({"prlimit", "--cpu=60", fs::read_symlink("/proc/self/exe").string(),
                                            "--gtest_filter=InflatedPartsChild.LoadOneFile"},
                                           &raw);
    ::unsetenv("KVTA_INFLATED_BOOK");
    ::unsetenv("KVTA_INFLATED_OUTCOME");
    ::unsetenv("KVTA_INFLATED_EXTRA_MB");
    EXPECT_EQ(rc, 0) << raw.substr(raw.size() > 3000 ? raw.size() - 3000 : 0);
    return fs::exists(report) ? testsupport::readFileBytes(report) : std::string();
}

TEST(XlsxInflatedParts, RefusedWithTheReadersMessageWithinAFewHundredMegabytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit does not work with the sanitizers";
#endif
    struct Case {
        const char* kind;
        int extraMegabytes;
        const char* said;
    };
    const Case cases[] = {
        {"sheet-cells", 400, "0 part too large: xl/worksheets/sheet1.xml"},
        {"sst-empty", 400, "0 part too large: xl/sharedStrings.xml"},
        {"sst-long", 400, "0 part too large: xl/worksheets/sheet1.xml"},
        {"many-sheets", 400, "0 part too large: xl/worksheets/sheet3.xml"},
        {"two-sheets", 400, "1 ok 2 960000"},
        {"pictures", 200, "0 part too large: xl/media/image6.png"},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = (dir.path() / (std::string(c.kind) + ".xlsx")).string();
        int rc = -1;
        xltest::runPython({xltest::script("make_inflating.py"), c.kind, path}, &rc);
        ASSERT_EQ(rc, 0) << c.kind;
        ASSERT_LT(fs::file_size(path), 250u * 1024) << c.kind;
        EXPECT_EQ(loadLimited(path, c.extraMegabytes), c.said) << c.kind;
    }
}

}  // namespace
