// The read-backs of testsupport::dumpWorkbook and validateWorkbook, served by one python3 for the
// process (tests/support/workbook_reader.py), against dump_xlsx.py and check_workbook.py each run
// on the book alone: the same lines and the same verdict, byte for byte, for sound books, books
// with faults, files that are no workbook and missing files, asked in any order, by relative
// path, and again after the reader was killed.
#include "xl/Book.h"

#include "TestPaths.h"
#include "TestRegex.h"
#include "WorkbookCheck.h"
#include "XlTestUtil.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using xltest::BookPtr;

// Both scripts on their own, as the read-backs ran them before.
std::vector<std::string> dumpAlone(const std::string& path)
{
    int rc = -1;
    auto lines = xltest::runPython({xltest::script("dump_xlsx.py"), path}, &rc);
    return rc == 0 ? lines : std::vector<std::string>{};
}

std::string checkAlone(const std::string& path)
{
    std::string out;
    testsupport::runProgram(
        {testsupport::debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/support/check_workbook.py", path}, &out);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Python names the objects of a message by their address, which differs from run to run.
std::string withoutAddresses(const std::string& text)
{
    return testsupport::Regex("0x[0-9a-f]+").replace(text, "0x");
}

void writeBook(const std::string& path, int variant)
{
    BookPtr book(xl::xlCreateXMLBookW());
    xl::Font* bold = book->addFont();
    bold->setBold();
    bold->setColor(xl::COLOR_RED);
    xl::Format* head = book->addFormat();
    head->setFont(bold);
    head->setBorder(xl::BORDERSTYLE_THIN);
    head->setFillPattern(xl::FILLPATTERN_SOLID);
    head->setPatternForegroundColor(xl::COLOR_GRAY25);
    xl::Sheet* s = book->addSheet(u"构件BOM表");
    s->setCol(0, 3, 12.5 + variant);
    s->setRow(1, 30);
    for (int r = 0; r < 4 + variant; ++r)
        for (int c = 0; c < 3; ++c)
            if ((r + c) % 2 == 0)
                s->writeStr(r, c, u"编号\n二", head);
            else
                s->writeNum(r, c, r * 0.125 - c);
    s->setMerge(6, 7, 0, 2);
    if (variant > 0) {
        const std::string png = xltest::fixture("red40x20.png");
        const int red = book->addPicture2(png.data(), static_cast<unsigned>(png.size()));
        s->setPicture2(1, 4, red, 40, 20, 1, 1, xl::POSITION_ONLY_MOVE);
        book->addSheet("Second")->writeStr(0, 0, "x");
    }
    ASSERT_TRUE(book->save(path)) << book->errorMessage();
}

TEST(WorkbookReader, AnswersAsTheScriptsOnTheirOwn)
{
    testsupport::TempDir dir;
    const std::string plain = (dir.path() / "plain.xlsx").string();
    const std::string picture = (dir.path() / "带图片.xlsx").string();
    writeBook(plain, 0);
    writeBook(picture, 1);
    // The same book with its picture cut short, and with a row too tall: faults for the check.
    const std::string brokenPicture = (dir.path() / "broken picture.xlsx").string();
    const std::string tallRow = (dir.path() / "tall.xlsx").string();
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import sys, zipfile\n"
                                       "src = zipfile.ZipFile(sys.argv[1])\n"
                                       "for out, fix in ((sys.argv[2], 'media'), (sys.argv[3], 'row')):\n"
                                       "    with zipfile.ZipFile(out, 'w') as z:\n"
                                       "        for n in src.namelist():\n"
                                       "            data = src.read(n)\n"
                                       "            if fix == 'media' and n.startswith('xl/media/'):\n"
                                       "                data = data[:30]\n"
                                       "            if fix == 'row' and n == 'xl/worksheets/sheet1.xml':\n"
                                       "                data = data.replace(b'ht=\"30\"', b'ht=\"500\"')\n"
                                       "            z.writestr(n, data)\n",
                                       picture, brokenPicture, tallRow}),
              0);
    const std::string text = (dir.path() / "text.xlsx").string();
    testsupport::writeFileBytes(text, "not a workbook\n");
    const std::string missing = (dir.path() / "missing.xlsx").string();

    const std::vector<std::string> books = {plain, picture, brokenPicture, tallRow, text, missing};
    std::vector<std::vector<std::string>> dumps;
    std::vector<std::string> checks;
    for (const std::string& book : books) {
        dumps.push_back(dumpAlone(book));
        checks.push_back(checkAlone(book));
    }
    // What the fixtures are meant to be: sound books dumped, each fault found.
    EXPECT_FALSE(dumps[0].empty());
    EXPECT_TRUE(xltest::hasLine(dumps[1], "media 1")) << xltest::joined(dumps[1]);
    EXPECT_EQ(checks[0], "ok");
    EXPECT_EQ(checks[1], "ok");
    EXPECT_NE(checks[2], "ok");
    EXPECT_NE(checks[3].find("row 2 height 500"), std::string::npos) << checks[3];
    EXPECT_TRUE(dumps[4].empty());
    EXPECT_EQ(checks[4].rfind("unreadable: ", 0), 0u) << checks[4];
    EXPECT_TRUE(dumps[5].empty());

    // Twice over, the two kinds of request interleaved, then in reverse order.
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < books.size(); ++k) {
            const size_t i = round == 0 ? k : books.size() - 1 - k;
            EXPECT_EQ(withoutAddresses(testsupport::validateWorkbook(books[i])), withoutAddresses(checks[i]))
                << books[i];
            EXPECT_EQ(testsupport::dumpWorkbook(books[i]), dumps[i]) << books[i];
        }

    // A relative path names the book in the test's own folder, not in the reader's.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto relativeDump = testsupport::dumpWorkbook("plain.xlsx");
    const auto relativeCheck = testsupport::validateWorkbook("tall.xlsx");
    std::filesystem::current_path(before);
    EXPECT_EQ(relativeDump, dumps[0]);
    EXPECT_EQ(relativeCheck, checks[3]);
}

TEST(WorkbookReader, AReaderThatDiedIsStartedAgain)
{
    testsupport::TempDir dir;
    const std::string book = (dir.path() / "book.xlsx").string();
    writeBook(book, 1);
    const auto dump = dumpAlone(book);
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(testsupport::dumpWorkbook(book), dump);
    // The reader is the one python3 child of this process running workbook_reader.py.
    std::string children;
    testsupport::runProgram({"pgrep", "-P", std::to_string(::getpid()), "-f", "workbook_reader.py"}, &children);
    ASSERT_FALSE(children.empty());
    ::kill(std::stoi(children), SIGKILL);
    EXPECT_EQ(testsupport::dumpWorkbook(book), dump);
    EXPECT_EQ(testsupport::validateWorkbook(book), "ok");
}

}  // namespace
