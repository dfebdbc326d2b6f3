// One reader run for many files (tests/support/run_each.py) against the reader run alone on
// each file: the same status and the same output, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../drawing/plan/PlanFacts.h"
#include "DrawingFacts.h"
#include "ServedPython.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"

namespace {

namespace fs = std::filesystem;

// The status and output of the script run alone on the file, by an interpreter of its own.
testsupport::ReaderOutput runAlone(const std::string& script, const std::string& file)
{
    testsupport::ReaderOutput alone;
    alone.status = testsupport::runProgramAlone({testsupport::debianPython(), script, file}, &alone.out);
    return alone;
}

void expectSameAsAlone(const std::string& script, const std::vector<std::string>& files)
{
    const std::vector<testsupport::ReaderOutput> together = testsupport::runReaderOnEach(script, files);
    ASSERT_EQ(together.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const testsupport::ReaderOutput alone = runAlone(script, files[i]);
        EXPECT_EQ(together[i].status, alone.status) << together[i].out;
        EXPECT_TRUE(together[i].out == alone.out) << "together:\n" << together[i].out << "\nalone:\n" << alone.out;
    }
}

// A reader whose main answers by the file's first line: a return value, sys.exit with a number,
// a text or nothing, an exception, or printed text (non-ASCII, several lines, none at all, a
// line that looks like the runner's own header).
constexpr const char* kReader = R"(import sys


def main(path):
    with open(path, encoding="utf-8") as f:
        what = f.readline().strip()
    if what == "return":
        print("returned 3")
        return 3
    if what == "exit":
        print("exits 4", end="")
        sys.exit(4)
    if what == "exit text":
        sys.exit("a message")
    if what == "exit none":
        sys.exit()
    if what == "raise":
        print("before")
        raise ValueError("broken")
    if what == "header":
        print("file 0 99")
        return None
    if what == "empty":
        return None
    print("墙\t%s\n第二行" % what)
    print("x" * 100000)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
)";

TEST(ReaderRun, EachFileGivesTheStatusAndOutputOfTheReaderRunAlone)
{
    testsupport::TempDir dir;
    const fs::path script = dir.path() / "reader.py";
    testsupport::writeFileBytes(script, kReader);
    std::vector<std::string> files;
    for (const char* what : {"text", "return", "exit", "exit text", "exit none", "raise", "header", "empty", "楼梯"}) {
        files.push_back((dir.path() / ("case" + std::to_string(files.size()) + ".txt")).string());
        testsupport::writeFileBytes(files.back(), std::string(what) + "\n");
    }
    // A file that does not exist fails in the reader, and the files after it are still read.
    files.insert(files.begin() + 3, (dir.path() / "missing.txt").string());
    expectSameAsAlone(script.string(), files);
}

TEST(ReaderRun, DrawingsReadTogetherAsEachAlone)
{
    std::vector<std::string> files;
    for (const char* name : {"mixed_2000.dxf", "mixed_2007_binary.dxf", "mixed_2007.dxf"})
        files.push_back((testsupport::dataDir() / "dxf" / name).string());
    expectSameAsAlone(zel::drawingtest::drawingCheckScript(), files);

    const std::vector<zel::drawingtest::DrawingFacts> facts =
        zel::drawingtest::readDrawings(std::vector<fs::path>(files.begin(), files.end()));
    ASSERT_EQ(facts.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(facts[i].raw, zel::drawingtest::readDrawing(files[i]).raw) << files[i];
        EXPECT_FALSE(facts[i].lines.empty()) << files[i];
    }
}

TEST(ReaderRun, PlansReadTogetherAsEachAlone)
{
    std::vector<fs::path> files;
    for (const char* name : {"mixed_2007.dxf", "mixed_2000.dxf", "mixed_2007_binary.dxf", "mixed_2000.dxf"})
        files.push_back(testsupport::dataDir() / "dxf" / name);
    const std::vector<zel::plantest::PlanFacts> facts = zel::plantest::readPlans(files);
    ASSERT_EQ(facts.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const zel::plantest::PlanFacts alone = zel::plantest::readPlan(files[i]);
        EXPECT_TRUE(facts[i].raw == alone.raw);
        EXPECT_EQ(facts[i].auditClean, alone.auditClean);
        EXPECT_EQ(facts[i].entities, alone.entities);
        EXPECT_EQ(facts[i].blocks, alone.blocks);
        EXPECT_FALSE(facts[i].entities.empty());
    }
}

TEST(ReaderRun, WorkbooksCheckedAndDumpedTogetherAsEachAlone)
{
    // Books of openpyxl and of the plain zip module (tests/data/xl/make_xlsx.py), between files
    // that are no books: check_workbook.py names those unreadable, their dumps are empty.
    testsupport::TempDir dir;
    const std::string maker = (testsupport::dataDir() / "xl" / "make_xlsx.py").string();
    const std::string byOpenpyxl = (dir.path() / "openpyxl.xlsx").string(), inline_ = (dir.path() / "inline.xlsx").string();
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), maker, "openpyxl", byOpenpyxl,
                                       (testsupport::dataDir() / "xl" / "red40x20.png").string()}),
              0);
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), maker, "inline", inline_}), 0);
    const std::string notABook = (testsupport::dataDir() / "dxf" / "mixed_2000.dxf").string();
    const std::vector<std::string> files = {byOpenpyxl, notABook, inline_, (dir.path() / "none.xlsx").string()};
    expectSameAsAlone(std::string(KVTA_SOURCE_DIR) + "/tests/support/check_workbook.py", files);
    expectSameAsAlone((testsupport::dataDir() / "xl" / "dump_xlsx.py").string(), files);

    const std::vector<std::string> verdicts = testsupport::validateWorkbooks(files);
    const std::vector<std::vector<std::string>> dumps = testsupport::dumpWorkbooks(files);
    ASSERT_EQ(verdicts.size(), files.size());
    ASSERT_EQ(dumps.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(verdicts[i], testsupport::validateWorkbook(files[i]));
        EXPECT_EQ(dumps[i], testsupport::dumpWorkbook(files[i]));
    }
    EXPECT_EQ(verdicts[0], "ok");
    EXPECT_TRUE(testsupport::hasDumpLine(dumps[0], "media 1")) << testsupport::joinedLines(dumps[0]);
    EXPECT_EQ(verdicts[1].rfind("unreadable: ", 0), 0u) << verdicts[1];
    EXPECT_TRUE(dumps[1].empty());
    EXPECT_FALSE(dumps[2].empty());
}

}  // namespace
