// .xlsx books: what we write, read back by openpyxl; what openpyxl and libxlsxwriter write, read
// back by us; failing saves.
#include "xl/Book.h"

#include "XlTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using xltest::BookPtr;

// A sample of everything the exports use.
void fillXlsxSample(xl::Book& book) {
    // Two tests call this and compare cells, widths and picture sizes with fixed values, so a
    // change to a number here has to be carried into both of their expectations.
    xl::Font* boldRed = book.addFont();
    boldRed->setBold();
    boldRed->setColor(xl::COLOR_RED);
    xl::Font* named = book.addFont();
    named->setName(u"宋体");
    named->setSize(14);
    xl::Format* head = book.addFormat();
    head->setFont(boldRed);
    head->setAlignH(xl::ALIGNH_CENTER);
    head->setAlignV(xl::ALIGNV_CENTER);
    head->setBorder(xl::BORDERSTYLE_THIN);
    head->setFillPattern(xl::FILLPATTERN_SOLID);
    head->setPatternForegroundColor(xl::COLOR_GRAY25);
    xl::Format* wrap = book.addFormat();
    wrap->setAlignH(xl::ALIGNH_LEFT);
    wrap->setWrap();
    wrap->setFont(named);
    xl::Format* tan = book.addFormat();
    tan->setFillPattern(xl::FILLPATTERN_SOLID);
    tan->setPatternForegroundColor(xl::COLOR_TAN);

    xl::Sheet* s = book.addSheet(u"构件BOM表");
    // A width of w characters becomes w * 7 + 5 pixels, so 12 gives 89, 20 gives 145 and 5 gives
    // 40. With the two overlapping calls below, columns 0-10 end up as four runs: 0-1 at 12, 2 at
    // 20, 3 at 5 and 4-10 at 12.
    s->setCol(0, 10, 12);
    s->setCol(2, 3, 20);  // overlaps: later wins
    s->setCol(3, 3, 5);
    s->setRow(1, 30);
    s->writeStr(0, 0, u"编号", head);
    s->writeStr(0, 1, "two\nlines", wrap);
    s->writeNum(1, 0, 12, tan);
    s->writeNum(1, 1, -0.125);
    s->writeStr(1, 2, " ");
    s->setMerge(3, 4, 0, 2);
    s->writeStr(3, 0, "merged", head);
    s->setMerge(6, 6, 1, 1);  // one cell: nothing
    s->setMerge(8, 7, 0, 0);  // reversed: refused
    std::string png = xltest::fixture("red40x20.png");
    std::string dpi = xltest::fixture("blue30x30_144dpi.png");
    int red = book.addPicture2(png.data(), static_cast<unsigned>(png.size()));
    int blue = book.addPicture2(dpi.data(), static_cast<unsigned>(dpi.size()));
    // The width is read back from the sheet, so setCol has to run first. Column 4 is 89 pixels
    // wide, which gives 88, and with the offset of 1 the picture ends at the column's edge. The
    // height follows the same idea: the row's 30 points are 40 pixels, less 1.
    s->setPicture2(1, 4, red, s->colWidthPx(4) - 1, 39, 1, 1, xl::POSITION_ONLY_MOVE);
    s->setPicture2(10, 1, blue, 60, 30, 1, 1, xl::POSITION_ONLY_MOVE);
    s->setPicture2(12, 1, red, 40, 20, 0, 0, xl::POSITION_ONLY_MOVE);  // the same image again
    xl::Sheet* second = book.addSheet("Second");
    second->writeStr(0, 0, "x");
}

TEST(XlXlsx, OpenpyxlReadsWhatWeWrite) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "sample.xlsx").string();
    BookPtr book(xl::xlCreateXMLBookW());
    fillXlsxSample(*book);
    ASSERT_TRUE(book->save(path)) << book->errorMessage();
    EXPECT_STREQ(book->errorMessage(), "ok");
    // Starts at -1 so that a run which never reports an exit code can't pass for success.
    int rc = -1;
    auto lines = xltest::runPython({xltest::script("dump_xlsx.py"), path}, &rc);
    ASSERT_EQ(rc, 0) << xltest::joined(lines);
    const std::string all = xltest::joined(lines);
    // Cell names count from 1, but the image lines hold column, row, x offset and y offset counted
    // from 0: the picture placed at row 1, column 4 is "image 4 1 1 1". Line breaks in a text
    // arrive as a backslash and an n. Three placements of two distinct images give "media 2".
    const char* expected[] = {
        "sheet 构件BOM表",
        "cell A1 s:编号",
        "font A1 Calibri 11.0 True FFFF0000",
        "fill A1 solid FFC0C0C0",
        "align A1 center center False",
        "border A1 thin thin thin thin",
        "cell B1 s:two\\nlines",
        "font B1 宋体 14.0 False -",
        "align B1 left None True",
        "cell A2 n:12.0",
        "fill A2 solid FFFFCC99",
        "cell B2 n:-0.125",
        "font B2 Calibri 11.0 False -",
        "cell C2 s: ",
        "cell A4 s:merged",
        "merge A4:C5",
        // widths as Excel stores them: whole pixels / 7, in 1/256 steps
        "col 1-2 12.710938",
        "col 3-3 20.710938",
        "col 4-4 5.710938",
        "col 5-11 12.710938",
        "row 2 30.0000",
        "image 4 1 1 1",
        "image 1 10 1 1",
        "image 1 12 0 0",
        "extent 88 39",
        "extent 60 30",
        "extent 40 20",
        "media 2",
        "sheet Second",
        "cell A1 s:x",
    };
    // Lines are looked up one by one, so their order in the dump is not checked; the whole dump is
    // printed with a miss.
    for (const char* line : expected) EXPECT_TRUE(xltest::hasLine(lines, line)) << line << "\n---\n" << all;
    // rfind(text, 0) returns 0 just when the line starts with the text. B7 is the one-cell merge
    // at row 6, column 1, and A8 is the upper cell of the reversed one over rows 8 and 7.
    for (const auto& l : lines) {
        EXPECT_NE(l.rfind("merge B7", 0), 0u) << "a one-cell merge was written";
        EXPECT_NE(l.rfind("merge A8", 0), 0u) << "a reversed merge was written";
    }
}

TEST(XlXlsx, WeReadBackWhatWeWrite) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "sample.xlsx").string();
    {
        // The writing book lives in its own scope and is gone before the load, so what is checked
        // below comes from the file.
        BookPtr book(xl::xlCreateXMLBookW());
        fillXlsxSample(*book);
        ASSERT_TRUE(book->save(path));
    }
    // The writer came from the W creator and the reader from the A one; names and texts given as
    // UTF-16 literals are compared below as char strings.
    BookPtr book(xl::xlCreateXMLBookA());
    ASSERT_TRUE(book->load(path)) << book->errorMessage();
    ASSERT_EQ(book->sheetCount(), 2);
    xl::Sheet* s = book->getSheet(0);
    EXPECT_STREQ(s->name(), "构件BOM表");
    EXPECT_STREQ(s->readStr(0, 0), "编号");
    EXPECT_STREQ(s->readStr(0, 1), "two\nlines");
    EXPECT_STREQ(s->readStr(1, 2), " ");
    EXPECT_EQ(s->cellType(1, 0), xl::CELLTYPE_NUMBER);
    EXPECT_DOUBLE_EQ(s->readNum(1, 1), -0.125);
    const xl::Format* head = s->cellFormat(0, 0);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->font()->bold());
    EXPECT_EQ(head->font()->color(), xl::COLOR_RED);
    // The sample never names this font, so Calibri is the default; the font of the wrapped cell
    // was named and is checked further down.
    EXPECT_STREQ(head->font()->name(), "Calibri");
    EXPECT_EQ(head->alignH(), xl::ALIGNH_CENTER);
    EXPECT_EQ(head->alignV(), xl::ALIGNV_CENTER);
    EXPECT_EQ(head->borderTop(), xl::BORDERSTYLE_THIN);
    EXPECT_EQ(head->fillPattern(), xl::FILLPATTERN_SOLID);
    EXPECT_EQ(head->patternForegroundColor(), xl::COLOR_GRAY25);
    const xl::Format* wrap = s->cellFormat(0, 1);
    ASSERT_NE(wrap, nullptr);
    EXPECT_TRUE(wrap->wrap());
    EXPECT_STREQ(wrap->font()->name(), "宋体");
    EXPECT_DOUBLE_EQ(wrap->font()->size(), 14);
    EXPECT_EQ(s->cellFormat(1, 0)->patternForegroundColor(), xl::COLOR_TAN);
    // Both limits are one past the last written cell: "merged" stands in row 3 and the single
    // space in column 2. The lower half of the merge (row 4) and the pictures down at row 12 don't
    // extend the range.
    EXPECT_EQ(s->lastRow(), 4);
    EXPECT_EQ(s->lastCol(), 3);
    EXPECT_EQ(s->colWidthPx(0), 89);
    EXPECT_EQ(s->colWidthPx(2), 145);
    EXPECT_EQ(s->colWidthPx(3), 40);
    // Column 11 lies just past the widths set by the sample, so it shows the default of 64 pixels.
    EXPECT_EQ(s->colWidthPx(11), 64);
    EXPECT_DOUBLE_EQ(s->rowHeight(1), 30);
    ASSERT_EQ(s->mergeSize(), 1);
    int r1, r2, c1, c2;
    ASSERT_TRUE(s->merge(0, &r1, &r2, &c1, &c2));
    // Packs the four bounds into one number, first row, last row, first column, last column: 3, 4,
    // 0, 2 gives 3000 + 400 + 0 + 2 = 3402.
    EXPECT_EQ(r1 * 1000 + r2 * 100 + c1 * 10 + c2, 3402);
    // The book counts distinct images and the sheet counts placements; red is placed twice, hence
    // 2 and 3.
    ASSERT_EQ(book->pictureSize(), 2);
    ASSERT_EQ(s->pictureSize(), 3);
    const struct {
        int row, col, w, h, ox, oy;
    } pics[] = {{1, 4, 88, 39, 1, 1}, {10, 1, 60, 30, 1, 1}, {12, 1, 40, 20, 0, 0}};
    std::string png = xltest::fixture("red40x20.png");
    for (int i = 0; i < 3; ++i) {
        int top, left, w, h, ox, oy;
        // The returned id indexes the book's pictures, not the sheet's placements, and is what
        // book->getPicture takes below. The bottom and right cells are not asked for.
        int id = s->getPicture(i, &top, &left, nullptr, nullptr, &w, &h, &ox, &oy);
        ASSERT_GE(id, 0);
        EXPECT_EQ(top, pics[i].row);
        EXPECT_EQ(left, pics[i].col);
        EXPECT_EQ(w, pics[i].w);
        EXPECT_EQ(h, pics[i].h);
        EXPECT_EQ(ox, pics[i].ox);
        EXPECT_EQ(oy, pics[i].oy);
        const char* data;
        unsigned size;
        book->getPicture(id, &data, &size);
        // Placement 1 is the blue picture. The other two share the red one and must return its
        // exact bytes; the string is built with the size because PNG data contains zero bytes.
        if (i != 1) {
            EXPECT_EQ(std::string(data, size), png);
        }
    }
}

TEST(XlXlsx, ReadsABookWrittenByOpenpyxl) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "openpyxl.xlsx").string();
    int rc = -1;
    auto out = xltest::runPython({xltest::script("make_xlsx.py"), "openpyxl", path,
                                  (testsupport::dataDir() / "xl" / "red40x20.png").string()},
                                 &rc);
    ASSERT_EQ(rc, 0) << xltest::joined(out);
    BookPtr book(xl::xlCreateXMLBookA());
    ASSERT_TRUE(book->load(path)) << book->errorMessage();
    ASSERT_EQ(book->sheetCount(), 2);
    xl::Sheet* s = book->getSheet(0);
    EXPECT_STREQ(s->name(), "构件BOM表");
    EXPECT_STREQ(s->readStr(0, 0), "编号");
    EXPECT_STREQ(s->readStr(1, 0), "KB-1");
    EXPECT_DOUBLE_EQ(s->readNum(1, 1), 12);
    EXPECT_DOUBLE_EQ(s->readNum(2, 1), 2.5);
    EXPECT_STREQ(s->readStr(6, 3), "last");
    EXPECT_STREQ(s->readStr(4, 0), "merged");
    EXPECT_EQ(s->lastRow(), 7);
    EXPECT_EQ(s->lastCol(), 4);
    // Asks with a cell other than (4, 0), which holds the merge's text, so the lookup has to work
    // from inside the area and not just from its first cell.
    EXPECT_TRUE(s->getMerge(5, 2, nullptr, nullptr, nullptr, nullptr));
    // A width in the file already includes the cell padding, so 20 * 7 = 140. The same 20 passed
    // to setCol would give 145, because there the padding is added.
    EXPECT_EQ(s->colWidthPx(1), 140);  // width 20 in the file: 140 pixels
    EXPECT_DOUBLE_EQ(s->rowHeight(1), 30);
    ASSERT_EQ(s->pictureSize(), 1);
    int top, left, w, h;
    int id = s->getPicture(0, &top, &left, nullptr, nullptr, &w, &h, nullptr, nullptr);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    const char* data;
    unsigned size;
    EXPECT_EQ(book->getPicture(id, &data, &size), xl::PICTURETYPE_PNG);
    EXPECT_STREQ(book->getSheet(1)->readStr(0, 0), "x");
}

TEST(XlXlsx, ReadsInlineAndFormulaStrings) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "inline.xlsx").string();
    int rc = -1;
    auto out = xltest::runPython({xltest::script("make_xlsx.py"), "inline", path}, &rc);
    ASSERT_EQ(rc, 0) << xltest::joined(out);
    BookPtr book(xl::xlCreateXMLBookA());
    ASSERT_TRUE(book->load(path)) << book->errorMessage();
    xl::Sheet* s = book->getSheet(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name(), "Inline");
    EXPECT_STREQ(s->readStr(0, 0), "inline");
    EXPECT_STREQ(s->readStr(0, 1), "rich");
    EXPECT_STREQ(s->readStr(2, 0), "ab");
    EXPECT_EQ(s->cellType(2, 1), xl::CELLTYPE_BOOLEAN);
    EXPECT_DOUBLE_EQ(s->readNum(2, 2), -1500);
    // An XML parser turns a bare carriage return into a line feed, so this character has to come
    // through in escaped form and be decoded on reading.
    EXPECT_STREQ(s->readStr(2, 3), "a\rb");
    EXPECT_STREQ(s->readStr(2, 4), " ");
}

// A1:XFD1048576 spans 16384 columns by 1048576 rows, about 17 billion cells, so work done per
// merged cell would not finish in reasonable time. Clipping on load keeps the later save in
// proportion to the cells in use.
TEST(XlXlsx, MergesPastTheUsedCellsAreClippedSoTheBookSavesInTime) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "wholemerge.xlsx").string();
    int rc = -1;
    auto out = xltest::runPython({xltest::script("make_xlsx.py"), "wholemerge", path}, &rc);
    ASSERT_EQ(rc, 0) << xltest::joined(out);
    BookPtr book(xl::xlCreateXMLBookA());
    ASSERT_TRUE(book->load(path)) << book->errorMessage();
    ASSERT_EQ(book->sheetCount(), 2);

    struct Expected {
        int sheet;
        std::vector<std::array<int, 4>> merges;  // first row, last row, first column, last column
    };
    const Expected expected[] = {
        {0, {{0, 2, 0, 2}}},  // A1:XFD1048576 becomes the used A1:C3
        {1, {{1, 2, 1, 2}}},  // B2:Z100 becomes B2:C3; E5:F6 lies outside and is dropped
    };
    for (const Expected& e : expected) {
        xl::Sheet* s = book->getSheet(e.sheet);
        // Stops the test on a different count, so the loop below doesn't ask for merges that
        // aren't there.
        ASSERT_EQ(s->mergeSize(), static_cast<int>(e.merges.size())) << s->name();
        for (std::size_t i = 0; i < e.merges.size(); ++i) {
            std::array<int, 4> got{};
            ASSERT_TRUE(s->merge(static_cast<int>(i), &got[0], &got[1], &got[2], &got[3]));
            EXPECT_EQ(got, e.merges[i]) << s->name();
        }
        // Cell C3 is the last corner of the used range, where both clipped merges end; its value
        // has to survive the clipping.
        EXPECT_DOUBLE_EQ(s->readNum(2, 2), 32);
    }
    // One warning comes from the first sheet and two from the second, in sheet order. The one at
    // index 1 belongs to the B2:Z100 merge and is covered by the count alone.
    ASSERT_EQ(book->warnings().size(), 3u);
    EXPECT_EQ(book->warnings()[0], "sheet \"Whole\": merge A1:XFD1048576 was clipped to the used range (A1:C3)");
    EXPECT_EQ(book->warnings()[2], "sheet \"Past\": merge E5:F6 lies outside the used range and was dropped");

    // Saved, the book holds only the clipped merges, as openpyxl reads them.
    const std::string saved = (dir.path() / "saved.xlsx").string();
    ASSERT_TRUE(book->save(saved)) << book->errorMessage();
    out = xltest::runPython({"-c",
                             "import openpyxl,sys\n"
                             "b=openpyxl.load_workbook(sys.argv[1])\n"
                             "for ws in b: print(ws.title, sorted(str(r) for r in ws.merged_cells.ranges))",
                             saved},
                            &rc);
    ASSERT_EQ(rc, 0) << xltest::joined(out);
    EXPECT_TRUE(xltest::hasLine(out, "Whole ['A1:C3']")) << xltest::joined(out);
    EXPECT_TRUE(xltest::hasLine(out, "Past ['B2:C3']")) << xltest::joined(out);

    // A book read without changes has no warnings; loading again forgets the old ones.
    BookPtr clean(xl::xlCreateXMLBookA());
    ASSERT_TRUE(clean->load(saved)) << clean->errorMessage();
    EXPECT_TRUE(clean->warnings().empty());
    ASSERT_TRUE(book->load(saved));
    EXPECT_TRUE(book->warnings().empty());
}

TEST(XlXlsx, SaveKeepsTheBooksModeAndLinkAndLeavesAReadOnlyBook) {
    testsupport::TempDir dir;
    // The mask drops the file type bits and keeps the permission bits. EXPECT is used because
    // ASSERT returns without a value, which a lambda returning a mode can't do. The zeroed struct
    // gives mode 0 if stat fails.
    auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    };
    for (bool xlsx : {true, false}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "xls");
        BookPtr book(xlsx ? xl::xlCreateXMLBookA() : xl::xlCreateBookA());
        book->addSheet("S")->writeStr(0, 0, "new");
        const auto real = dir.path() / (xlsx ? "real.xlsx" : "real.xls");
        const auto link = dir.path() / (xlsx ? "link.xlsx" : "link.xls");
        // The file exists beforehand with mode 0600, which differs from the usual mode of a newly
        // created file, so a save that lost the old mode would show.
        testsupport::writeFileBytes(real, "old");
        ::chmod(real.c_str(), 0600);
        // The link holds a bare file name, which resolves within the link's own folder.
        std::filesystem::create_symlink(real.filename(), link);
        ASSERT_TRUE(book->save(link.string())) << book->errorMessage();
        // symlink_status looks at the link itself; a save that replaced the link by a regular file
        // would fail here. The load of the real path below then shows that the new content went to
        // the link's target.
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
        EXPECT_EQ(modeOf(real), 0600u);
        BookPtr back(xlsx ? xl::xlCreateXMLBookA() : xl::xlCreateBookA());
        ASSERT_TRUE(back->load(real.string())) << back->errorMessage();
        EXPECT_STREQ(back->getSheet(0)->readStr(0, 0), "new");

        ::chmod(real.c_str(), 0444);
        // Renaming over a file needs write permission on the folder, not on the file, so the 0444
        // mode alone would not stop a replacement: save has to refuse by itself.
        const std::string before = testsupport::readFileBytes(real);
        EXPECT_FALSE(book->save(real.string()));
        EXPECT_STREQ(book->errorMessage(), "can't replace file: Permission denied");
        EXPECT_EQ(testsupport::readFileBytes(real), before);
    }
    // Two books and two links, one pair per format. A temporary file left by the saves, refused
    // ones included, would raise the count.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 4u);
}

TEST(XlXlsx, FailedSaveKeepsTheOldFileAndSaysWhy) {
    testsupport::TempDir dir;
    BookPtr book(xl::xlCreateXMLBookW());
    // This one book goes through all the failing saves and is then saved successfully at the end,
    // so a failure must not spoil it for later use.
    book->addSheet("S")->writeStr(0, 0, "new");
    // No such folder.
    EXPECT_FALSE(book->save((dir.path() / "missing" / "a.xlsx").string()));
    EXPECT_STRNE(book->errorMessage(), "ok");
    // The target is a folder: nothing replaced, no temporary file left.
    std::filesystem::create_directory(dir.path() / "folder.xlsx");
    EXPECT_FALSE(book->save((dir.path() / "folder.xlsx").string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.xlsx"));
    // A read-only folder (skipped as root, who may write anywhere).
    if (::geteuid() != 0) {
        // Mode 0555 forbids creating or renaming entries but still allows reading, so the old
        // content can be compared while the folder is locked. The mode is restored afterwards so
        // that the folder's content can be deleted again.
        std::filesystem::create_directory(dir.path() / "ro");
        testsupport::writeFileBytes(dir.path() / "ro" / "a.xlsx", "old");
        ::chmod((dir.path() / "ro").c_str(), 0555);
        EXPECT_FALSE(book->save((dir.path() / "ro" / "a.xlsx").string()));
        EXPECT_EQ(testsupport::readFileBytes(dir.path() / "ro" / "a.xlsx"), "old");
        ::chmod((dir.path() / "ro").c_str(), 0755);
    }
    // The iteration is not recursive, so ro/a.xlsx is not counted and a stray temporary file next
    // to the folders would be. It has to run before b.xlsx is written.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 0u);
    // Success replaces an existing file.
    testsupport::writeFileBytes(dir.path() / "b.xlsx", "old");
    // Passes the path as UTF-16, unlike the saves above, and the load below opens the same file by
    // its char path.
    ASSERT_TRUE(book->save((dir.path() / "b.xlsx").u16string()));
    BookPtr back(xl::xlCreateXMLBookA());
    ASSERT_TRUE(back->load((dir.path() / "b.xlsx").string()));
    EXPECT_STREQ(back->getSheet(0)->readStr(0, 0), "new");
}

}  // namespace
