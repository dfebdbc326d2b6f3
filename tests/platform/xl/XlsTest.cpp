// .xls books: what we write, read back by xlrd and by us; what Perl's Spreadsheet::WriteExcel
// writes, read by us.
#include "xl/Book.h"

#include "XlTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <memory>
#include <unistd.h>

namespace {

using xltest::BookPtr;

// Two tests build on this one book: one reads it with xlrd, the other with our own reader. A cell,
// width or picture changed here must be changed in the expectations of both. Rows and columns are
// counted from 0, so row 3, column 0 shows up as A4 in the xlrd dump.
void fillXlsSample(xl::Book& book) {
    xl::Font* boldRed = book.addFont();
    boldRed->setBold();
    boldRed->setColor(xl::COLOR_RED);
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

    xl::Sheet* s = book.addSheet(u"钢筋下料统计表");
    // The order matters: the wide range comes first and the narrower ones then replace parts of
    // it. Columns 0, 1 and 4 to 10 end at 12 characters, column 2 at 20 and column 3 at 5.
    s->setCol(0, 10, 12);
    s->setCol(2, 3, 20);
    s->setCol(3, 3, 5);
    s->setRow(1, 30);
    s->writeStr(0, 0, u"编号", head);
    s->writeStr(0, 1, "two\nlines", wrap);
    // Written without a format on purpose of the dump: A2 must come out in the default font, not
    // bold, next to the bold red heading.
    s->writeNum(1, 0, 12);
    s->writeNum(1, 1, -0.125);
    s->writeStr(1, 2, " ");
    // Both ends of a merge are inclusive here: rows 3 to 4, columns 0 to 2. xlrd gives ends one
    // past the last, so the same merge is expected as "3 5 0 3".
    s->setMerge(3, 4, 0, 2);
    s->writeStr(3, 0, "merged", head);
    // Enough strings, Chinese and Latin, to run the string table over several records.
    for (int i = 0; i < 2500; ++i) {
        // The text depends on i alone: the parity picks the prefix, i % 40 the length and i % 10
        // the last digit. For i = 2499 that is the Chinese prefix, 19 filler characters and a 9,
        // in row index 2519, which is the F2520 line expected from xlrd.
        std::u16string text = (i % 2 ? u"钢筋编号" : u"bar ") + std::u16string(static_cast<std::size_t>(i % 40), u'长');
        text += static_cast<char16_t>(u'0' + i % 10);
        s->writeStr(20 + i, 5, text);
    }
    // Pictures are handled as std::string with an explicit size, because image bytes contain zeros
    // that would end a C string early.
    std::string png = xltest::fixture("red40x20.png");
    std::string jpg = xltest::fixture("green16x8.jpg");
    // The order of these two calls fixes the ids: the read-back test expects the red picture to be
    // id 0.
    int red = book.addPicture2(png.data(), static_cast<unsigned>(png.size()));
    int green = book.addPicture2(jpg.data(), static_cast<unsigned>(jpg.size()));
    // Must come after setCol, since it asks for the width of column 4. That is 89 pixels, so the
    // picture is 88 wide and, starting 1 pixel in, ends exactly on the column's right edge. In the
    // same way 1 + 39 = 40 pixels is the full height of a 30 point row at 96 dpi, which makes this
    // the edge case for an anchor's end cell.
    s->setPicture2(1, 4, red, s->colWidthPx(4) - 1, 39, 1, 1);
    s->setPicture2(10, 1, green, 60, 30, 1, 1);
    xl::Sheet* second = book.addSheet("Second");
    second->writeStr(0, 0, "x");
    // The same picture id as on the first sheet, at zero offset: the book then holds two pictures
    // but three placements.
    second->setPicture2(2, 2, red, 40, 20, 0, 0);
}

TEST(XlXls, XlrdReadsWhatWeWrite) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "sample.xls").string();
    BookPtr book(xl::xlCreateBookW());
    fillXlsSample(*book);
    ASSERT_TRUE(book->save(path)) << book->errorMessage();
    int rc = -1;
    auto lines = xltest::runPython({xltest::script("dump_xls.py"), path}, &rc);
    ASSERT_EQ(rc, 0) << xltest::joined(lines);
    // Row heights and font sizes are in twentieths of a point here: 30 points give 600 and 10
    // points give 200.
    const char* expected[] = {
        "sheet 钢筋下料统计表",
        "cell A1 s:编号",
        "font A1 Arial 200 True 10",
        "xf A1 2 1 0 1 22 1111",
        "cell B1 s:two\\nlines",
        "xf B1 1 2 1 0 64 0000",
        "cell A2 n:12.0",
        "font A2 Arial 200 False 32767",
        "cell B2 n:-0.125",
        "cell C2 s: ",
        "cell A4 s:merged",
        "cell F21 s:bar 0",
        "cell F2520 s:钢筋编号长长长长长长长长长长长长长长长长长长长9",
        "merge 3 5 0 3",
        // widths in 1/256 of a digit: the pixels shown (12 characters: 89) x 256 / 7
        "colw 0 3255 0",
        "colw 2 5303 0",
        "colw 3 1463 0",
        "colw 10 3255 0",
        "row 1 600 0",
        "sheet Second",
        "cell A1 s:x",
    };
    // Looks for whole, equal lines anywhere in the dump. Neither the order nor extra lines matter,
    // and a line such as "cell A1 s:x" is not tied to its sheet.
    for (const char* line : expected) EXPECT_TRUE(xltest::hasLine(lines, line)) << line;
}

TEST(XlXls, WeReadBackWhatWeWrite) {
    BookPtr book(xl::xlCreateBookW());
    fillXlsSample(*book);
    std::string bytes;
    ASSERT_TRUE(book->saveRaw(&bytes)) << book->errorMessage();
    // The bytes are declared before this book and so outlive it, whether or not the reader goes on
    // using the buffer it was given.
    BookPtr back(xl::xlCreateBookA());
    ASSERT_TRUE(back->loadRaw(bytes.data(), bytes.size())) << back->errorMessage();
    ASSERT_EQ(back->sheetCount(), 2);
    xl::Sheet* s = back->getSheet(0);
    EXPECT_STREQ(s->name(), "钢筋下料统计表");
    EXPECT_STREQ(s->readStr(0, 0), "编号");
    EXPECT_STREQ(s->readStr(0, 1), "two\nlines");
    EXPECT_STREQ(s->readStr(1, 2), " ");
    EXPECT_DOUBLE_EQ(s->readNum(1, 1), -0.125);
    const xl::Format* head = s->cellFormat(0, 0);
    // An assertion that ends the test, because the pointer is dereferenced right below.
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->font()->bold());
    EXPECT_EQ(head->font()->color(), xl::COLOR_RED);
    EXPECT_STREQ(head->font()->name(), "Arial");
    EXPECT_DOUBLE_EQ(head->font()->size(), 10);
    EXPECT_EQ(head->alignH(), xl::ALIGNH_CENTER);
    EXPECT_EQ(head->alignV(), xl::ALIGNV_CENTER);
    EXPECT_EQ(head->borderLeft(), xl::BORDERSTYLE_THIN);
    EXPECT_EQ(head->borderBottom(), xl::BORDERSTYLE_THIN);
    EXPECT_EQ(head->fillPattern(), xl::FILLPATTERN_SOLID);
    EXPECT_EQ(head->patternForegroundColor(), xl::COLOR_GRAY25);
    const xl::Format* wrap = s->cellFormat(0, 1);
    ASSERT_NE(wrap, nullptr);
    EXPECT_TRUE(wrap->wrap());
    EXPECT_EQ(wrap->alignH(), xl::ALIGNH_LEFT);
    EXPECT_FALSE(wrap->font()->bold());
    EXPECT_EQ(wrap->fillPattern(), xl::FILLPATTERN_NONE);
    for (int i = 0; i < 2500; ++i) {
        // Must stay the same expression as in fillXlsSample, or the comparison fails without any
        // fault in the reader.
        std::u16string text = (i % 2 ? u"钢筋编号" : u"bar ") + std::u16string(static_cast<std::size_t>(i % 40), u'长');
        text += static_cast<char16_t>(u'0' + i % 10);
        // readStr gives narrow text while the expected text is UTF-16. Writing it to a fresh book
        // and reading it straight back converts it with the library's own rules, without a save in
        // between. The probe has to live until the comparison is done, as the pointer comes from
        // its sheet.
        BookPtr probe(xl::xlCreateBookW());
        probe->addSheet("p")->writeStr(0, 0, text);
        ASSERT_STREQ(s->readStr(20 + i, 5), probe->getSheet(0)->readStr(0, 0)) << "row " << 20 + i;
    }
    // A width of n characters shows as 7n + 5 pixels: 12 give 89, 20 give 145 and 5 give 40.
    EXPECT_EQ(s->colWidthPx(0), 89);
    EXPECT_EQ(s->colWidthPx(2), 145);
    EXPECT_EQ(s->colWidthPx(3), 40);
    // Column 11 lies just past the range that was set, so it must still have the default width.
    EXPECT_EQ(s->colWidthPx(11), 64);
    EXPECT_DOUBLE_EQ(s->rowHeight(1), 30);
    ASSERT_EQ(s->mergeSize(), 1);
    // Asks with the last cell of the merge, not its first, so a lookup that matched just the top
    // left corner would fail.
    EXPECT_TRUE(s->getMerge(4, 2, nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(back->pictureSize(), 2);
    ASSERT_EQ(s->pictureSize(), 2);
    int top, left, w, h, ox, oy;
    int id = s->getPicture(0, &top, &left, nullptr, nullptr, &w, &h, &ox, &oy);
    // Row and column are packed into one number to check both at once: row 1, column 4 gives 104.
    // The offsets and the sizes further down are packed the same way.
    EXPECT_EQ(top * 100 + left, 104);
    EXPECT_EQ(w, 88);
    EXPECT_EQ(h, 39);
    EXPECT_EQ(ox * 10 + oy, 11);
    const char* data;
    unsigned size;
    EXPECT_EQ(back->getPicture(id, &data, &size), xl::PICTURETYPE_PNG);
    // The file's bytes must come back unchanged, so a reader or writer that re-encoded the picture
    // would fail here.
    EXPECT_EQ(std::string(data, size), xltest::fixture("red40x20.png"));
    id = s->getPicture(1, &top, &left, nullptr, nullptr, &w, &h, &ox, &oy);
    EXPECT_EQ(back->getPicture(id, &data, &size), xl::PICTURETYPE_JPEG);
    EXPECT_EQ(top * 100 + left, 1001);
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 30);
    xl::Sheet* second = back->getSheet(1);
    ASSERT_EQ(second->pictureSize(), 1);
    // The argument is the picture's place within this sheet, the result its id within the book.
    // Both are 0 here; the id is that of the red picture shared with the first sheet.
    EXPECT_EQ(second->getPicture(0, &top, &left, nullptr, nullptr, &w, &h, &ox, &oy), 0);
    EXPECT_EQ(top * 100 + left, 202);
    EXPECT_EQ(w * 100 + h, 4020);
}

TEST(XlXls, ReadsABookWrittenBySpreadsheetWriteExcel) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "perl.xls").string();
    std::string out;
    int rc = testsupport::runProgram({"/usr/bin/perl", xltest::script("make_xls.pl"), path,
                                      (testsupport::dataDir() / "xl" / "red40x20.png").string()},
                                     &out);
    ASSERT_EQ(rc, 0) << out;
    BookPtr book(xl::xlCreateBookA());
    ASSERT_TRUE(book->load(path)) << book->errorMessage();
    ASSERT_EQ(book->sheetCount(), 2);
    xl::Sheet* s = book->getSheet(0);
    EXPECT_STREQ(s->name(), "BOM");
    EXPECT_STREQ(s->readStr(0, 0), "编号");
    EXPECT_STREQ(s->readStr(0, 1), "count");
    EXPECT_DOUBLE_EQ(s->readNum(1, 1), 12);
    EXPECT_DOUBLE_EQ(s->readNum(2, 1), 2.5);
    EXPECT_DOUBLE_EQ(s->readNum(3, 1), 123456789);
    EXPECT_STREQ(s->readStr(4, 0), "merged");
    EXPECT_STREQ(s->readStr(6, 3), "last");
    EXPECT_TRUE(s->getMerge(5, 2, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(s->colWidthPx(1), 145);
    EXPECT_DOUBLE_EQ(s->rowHeight(1), 30);
    ASSERT_EQ(book->pictureSize(), 1);
    ASSERT_EQ(s->pictureSize(), 1);
    int top, left, w, h, ox, oy;
    int id = s->getPicture(0, &top, &left, nullptr, nullptr, &w, &h, &ox, &oy);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(ox, 2);
    EXPECT_EQ(oy, 3);
    EXPECT_NEAR(w, 80, 1);  // the anchor stores fractions of cells
    EXPECT_NEAR(h, 20, 1);
    const char* data;
    unsigned size;
    EXPECT_EQ(book->getPicture(id, &data, &size), xl::PICTURETYPE_PNG);
    EXPECT_EQ(std::string(data, size), xltest::fixture("red40x20.png"));
    EXPECT_STREQ(book->getSheet(1)->readStr(0, 0), "x");
}

TEST(XlXls, RefusesWhatAnXlsSheetCannotHold) {
    BookPtr book(xl::xlCreateBookW());
    // Row index 65536 is the 65537th row, one more than an .xls sheet has. The write itself is not
    // checked; the refusal is expected at saving, with an error message other than "ok".
    book->addSheet("S")->writeNum(65536, 0, 1);
    std::string bytes;
    EXPECT_FALSE(book->saveRaw(&bytes));
    EXPECT_STRNE(book->errorMessage(), "ok");
    struct Case {
        const char* what;
        void (*fill)(xl::Sheet&);
    };
    // Each case goes one step past a limit: column index 256 where 255 is the last, a merge that
    // starts on the last row and ends below it, and a text one character over 32767.
    const Case cases[] = {
        {"column 257", [](xl::Sheet& s) { s.writeNum(0, 256, 1); }},
        {"merge past row 65536", [](xl::Sheet& s) { s.setMerge(65535, 65536, 0, 0); }},
        {"width past column 256", [](xl::Sheet& s) { s.setCol(256, 300, 10); }},
        {"text of 32768 characters", [](xl::Sheet& s) { s.writeStr(0, 0, std::string(32768, 'a')); }},
    };
    for (const Case& c : cases) {
        // A new book for each case, so that one refusal cannot stand in for another.
        BookPtr b(xl::xlCreateBookW());
        c.fill(*b->addSheet("S"));
        EXPECT_FALSE(b->saveRaw(&bytes)) << c.what;
        EXPECT_STRNE(b->errorMessage(), "ok") << c.what;
    }
    BookPtr ok(xl::xlCreateBookW());
    // The longest text allowed must still save, which pins the limit from the other side.
    ok->addSheet("S")->writeStr(0, 0, std::string(32767, 'a'));
    EXPECT_TRUE(ok->saveRaw(&bytes)) << ok->errorMessage();
}

// Sheets with a picture per row, as the member data workbooks carry them: more pictures than one
// cluster of shape ids holds. Our reader gets every picture back at its cell, and LibreOffice,
// converting the book to .xlsx, keeps every one of them (counted by openpyxl).
TEST(XlXls, SheetsHoldMorePicturesThanOneShapeCluster) {
    BookPtr book(xl::xlCreateBookW());
    const std::string png = xltest::fixture("red40x20.png");
    const int red = book->addPicture2(png.data(), static_cast<unsigned>(png.size()));
    // A cluster is 1024 shape ids. 2100 pictures need three clusters, 3 stay well within one, and
    // 1024 sit right on the boundary. The small sheet in the middle shows that ids carry on
    // properly after a sheet that took several clusters.
    const int counts[] = {2100, 3, 1024};
    for (int sheet = 0; sheet < 3; ++sheet) {
        xl::Sheet* s = book->addSheet("S" + std::to_string(sheet));
        for (int i = 0; i < counts[sheet]; ++i) {
            s->writeNum(i, 0, i);
            ASSERT_TRUE(s->setPicture2(i, 3, red, 40, 10, 1, 1));
        }
    }
    std::string bytes;
    ASSERT_TRUE(book->saveRaw(&bytes)) << book->errorMessage();
    BookPtr back(xl::xlCreateBookA());
    ASSERT_TRUE(back->loadRaw(bytes.data(), bytes.size())) << back->errorMessage();
    for (int sheet = 0; sheet < 3; ++sheet) {
        xl::Sheet* s = back->getSheet(sheet);
        ASSERT_EQ(s->pictureSize(), counts[sheet]) << sheet;
        int top, left;
        // Probes the last picture, at row index 2099, 2 or 1023, since a slip in the numbering
        // would show up there after the earlier ones.
        s->getPicture(counts[sheet] - 1, &top, &left, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(top, counts[sheet] - 1);
        EXPECT_EQ(left, 3);
    }

    const testsupport::TempDir scratch("xlspictures");
    const auto& dir = scratch.path();
    std::filesystem::create_directories(dir / "out");
    const std::string path = (dir / "many.xls").string();
    ASSERT_TRUE(book->save(path)) << book->errorMessage();
    std::string out;
    // A profile of its own inside the scratch folder keeps the conversion apart from the user's
    // LibreOffice settings and from an instance that is already running.
    ASSERT_EQ(testsupport::runProgram({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                       "--headless", "--convert-to", "xlsx", "--outdir", (dir / "out").string(), path},
                                      &out),
              0)
        << out;
    // No exit code is taken: if the script fails, the expected lines are missing and its output is
    // shown by the checks below.
    const auto lines = xltest::runPython(
        {"-c",
         "import sys, openpyxl\n"
         "book = openpyxl.load_workbook(sys.argv[1])\n"
         "for ws in book.worksheets: print(ws.title, len(ws._images))\n",
         (dir / "out" / "many.xlsx").string()});
    EXPECT_TRUE(xltest::hasLine(lines, "S0 2100")) << xltest::joined(lines);
    EXPECT_TRUE(xltest::hasLine(lines, "S1 3")) << xltest::joined(lines);
    EXPECT_TRUE(xltest::hasLine(lines, "S2 1024")) << xltest::joined(lines);
}

// A long sheet printed from an .xls book: its heading rows come again at the top of every page
// and only its print area is printed. xlrd finds the two built-in names with their ranges;
// LibreOffice prints the heading on every page and nothing of the column past the area.
TEST(XlXls, HeadingRowsRepeatOnEveryPrintedPageAndThePrintAreaHolds) {
    BookPtr book(xl::xlCreateBookW());
    // Puts the long sheet at index 1, so built-in names wrongly tied to the first sheet would be
    // noticed.
    book->addSheet("Empty")->writeStr(0, 0, "none");
    xl::Sheet* s = book->addSheet(u"钢筋任务");
    s->writeStr(0, 0, u"钢筋任务表标题");
    s->writeStr(1, 0, "HEADINGROW");
    for (int r = 2; r < 400; ++r) {
        s->writeNum(r, 0, r);
        s->writeStr(r, 1, "row" + std::to_string(r));
        s->writeStr(r, 6, "OUTSIDEAREA");
    }
    // A reference into the sheet, so these settings must be made before the save. Rows and columns
    // count from 0 and the last ones are included.
    xl::PageSetup& page = s->pageSetup();
    page.landscape = true;
    page.fitPagesWide = 1;
    page.repeatRowFirst = 0;
    page.repeatRowLast = 1;
    page.printRowFirst = 0;
    page.printColFirst = 0;
    page.printRowLast = 399;
    page.printColLast = 1;
    const testsupport::TempDir scratch("xlsprint");
    const auto& dir = scratch.path();
    const std::string path = (dir / "titles.xls").string();
    ASSERT_TRUE(book->save(path)) << book->errorMessage();

    const auto names = xltest::runPython(
        {"-c",
         "import sys, xlrd\n"
         "book = xlrd.open_workbook(sys.argv[1])\n"
         "for n in book.name_obj_list:\n"
         "    print(n.name, n.scope, n.result.value[0].coords)\n",
         path});
    // xlrd's coordinates are half-open ranges of sheets, rows and columns: sheet 1, rows 0 to 399,
    // columns 0 to 1. The titles on the next line cover rows 0 to 1 over all 256 columns.
    EXPECT_TRUE(xltest::hasLine(names, "Print_Area 1 (1, 2, 0, 400, 0, 2)")) << xltest::joined(names);
    EXPECT_TRUE(xltest::hasLine(names, "Print_Titles 1 (1, 2, 0, 2, 0, 256)")) << xltest::joined(names);

    std::string out;
    ASSERT_EQ(testsupport::runProgram({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                       "--headless", "--convert-to", "pdf", "--outdir", dir.string(), path},
                                      &out),
              0)
        << out;
    std::string text;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdftotext", "-layout", (dir / "titles.pdf").string(), "-"}, &text), 0);
    std::vector<std::string> pages;
    // pdftotext ends each page with a form feed, so the text "A\fB\f" splits into "A", "B" and an
    // empty piece. The loop after this one drops such blank pieces from the end, or the heading
    // check would fail on a page that does not exist.
    for (size_t from = 0;;) {
        const size_t feed = text.find('\f', from);
        pages.push_back(text.substr(from, feed == std::string::npos ? std::string::npos : feed - from));
        if (feed == std::string::npos) break;
        from = feed + 1;
    }
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    // The first sheet's page, then the long sheet over several pages.
    ASSERT_GE(pages.size(), 3u) << text.substr(0, 2000);
    // Starts at 1 to skip the page of the sheet "Empty", which has no heading row.
    for (size_t i = 1; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("HEADINGROW"), std::string::npos) << "page " << i + 1 << "\n" << pages[i].substr(0, 400);
        EXPECT_EQ(pages[i].find("OUTSIDEAREA"), std::string::npos) << "page " << i + 1;
    }
    // The last row of the print area must be on the last page, so the area was not cut short.
    EXPECT_NE(pages.back().find("row399"), std::string::npos) << pages.back().substr(0, 400);
}

}  // namespace

// Every sheet says its paper, so a reader does not print it on its own default (LibreOffice's
// is Letter): A4 for a sheet whose printed columns fit A4's width, A3 for a wider one, in either
// format. LibreOffice prints both books to PDF and pdfinfo reads each page's size.
TEST(XlXls, SheetsPrintOnA4OrOnA3WhenTheirColumnsNeedIt) {
    const testsupport::TempDir scratch("xlspaper");
    const auto& dir = scratch.path();
    std::vector<std::string> paths;
    // The order fixes the indexes: paths[0] is the .xls book and paths[1] the .xlsx one, which
    // openpyxl reads below.
    for (const bool xml : {false, true}) {
        BookPtr book(xml ? xl::xlCreateXMLBookW() : xl::xlCreateBookW());
        xl::Sheet* narrow = book->addSheet("Narrow");
        narrow->setCol(0, 5, 12);
        xl::Sheet* wide = book->addSheet("Wide");
        // 14 columns of 89 pixels are 1246 pixels, or about 330 mm at 96 dpi, against 297 mm for
        // A4 landscape and 420 mm for A3. The narrow sheet's six columns come to about 141 mm.
        wide->setCol(0, 13, 12);  // about 330 mm of columns: past A4 landscape, within A3
        for (int c = 0; c < 14; ++c) {
            // Text goes into each column that was given a width, since columns without content
            // would not count as printed.
            if (c < 6) narrow->writeStr(0, c, "N" + std::to_string(c));
            wide->writeStr(0, c, "W" + std::to_string(c));
        }
        book->printSheetsOnePageWide();  // as the program's books print: landscape, one page wide
        paths.push_back((dir / (xml ? "paper.xlsx" : "paper.xls")).string());
        ASSERT_TRUE(book->save(paths.back())) << book->errorMessage();
    }
    const auto papers = xltest::runPython(
        {"-c",
         "import sys, openpyxl\n"
         "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets: print(ws.title, ws.page_setup.paperSize)\n",
         paths[1]});
    // Paper sizes are stored as codes: 9 is A4 and 8 is A3.
    EXPECT_TRUE(xltest::hasLine(papers, "Narrow 9")) << xltest::joined(papers);
    EXPECT_TRUE(xltest::hasLine(papers, "Wide 8")) << xltest::joined(papers);
    for (const std::string& path : paths) {
        std::string out;
        ASSERT_EQ(testsupport::runProgram({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                           "--headless", "--convert-to", "pdf", "--outdir", (dir / "pdf").string(), path},
                                          &out),
                  0)
            << out;
        // Both books have the stem "paper", so the second conversion writes over the first one's
        // PDF. Each PDF must therefore be examined before the loop moves on.
        const std::string pdf = (dir / "pdf" / std::filesystem::path(path).stem()).string() + ".pdf";
        std::string info;
        // With a page range pdfinfo prints a size line for each page; 99 is simply more than the
        // books have.
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", "-f", "1", "-l", "99", pdf}, &info), 0) << info;
        // "Page    1 size:  841.89 x 595.304 pts (A4)": the paper's name, and "landscape" when wider.
        std::vector<std::string> sizes;
        std::istringstream lines(info);
        for (std::string line; std::getline(lines, line);) {
            double width = 0, height = 0;
            char name[16] = {};
            // The skipped page number is not counted, so 3 means width, height and name were all
            // read. Other lines of the output fall out here, as does a page whose size has no
            // paper name. At most 15 characters go into the name, leaving room for the closing
            // zero.
            if (std::sscanf(line.c_str(), "Page %*d size: %lf x %lf pts (%15[^)])", &width, &height, name) == 3)
                sizes.push_back(std::string(name) + (width > height ? " landscape" : " portrait"));
        }
        // One page for each sheet: the narrow one on A4, the wide one on A3.
        EXPECT_EQ(xltest::joined(sizes), xltest::joined({"A4 landscape", "A3 landscape"})) << path << "\n" << info;
    }
}
