// The in-memory model: sizes, merges, cell copies and pictures, as the export code relies on them.
#include "xl/Book.h"

#include "XlTestUtil.h"
#include "xl/ReaderAccess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace {

using xltest::BookPtr;

TEST(XlSheet, LaterColumnWidthsWinAndRangesStayDisjoint) {
    BookPtr book(xl::xlCreateXMLBookW());
    xl::Sheet* s = book->addSheet(u"S");
    ASSERT_TRUE(s->setCol(0, 9, 10));
    ASSERT_TRUE(s->setCol(3, 5, 20));
    ASSERT_TRUE(s->setCol(5, 12, 30));
    ASSERT_TRUE(s->setCol(0, 0, 4));
    const double expected[] = {4, 10, 10, 20, 20, 30, 30, 30, 30, 30, 30, 30, 30, xl::kDefaultColWidth};
    for (int c = 0; c < 14; ++c) EXPECT_DOUBLE_EQ(s->colWidth(c), expected[c]) << "column " << c;
    int lastEnd = -1;
    for (const auto& [first, r] : s->colRanges()) {
        EXPECT_GT(first, lastEnd);
        EXPECT_LE(first, r.last);
        lastEnd = r.last;
    }
    EXPECT_FALSE(s->setCol(5, 4, 10));
    EXPECT_FALSE(s->setCol(-1, 4, 10));
}

TEST(XlSheet, PixelWidthsAndHeights) {
    BookPtr book(xl::xlCreateXMLBookW());
    xl::Sheet* s = book->addSheet("S");
    s->setCol(1, 1, 20);
    s->setCol(2, 2, 0.5);
    s->setCol(3, 3, 12, nullptr, true);
    EXPECT_EQ(s->colWidthPx(0), 64);   // default 8.43 characters
    EXPECT_EQ(s->colWidthPx(1), 145);  // 20 x 7 + 5
    EXPECT_EQ(s->colWidthPx(2), 6);
    EXPECT_EQ(s->colWidthPx(3), 0);    // hidden
    s->setRow(4, 30);
    EXPECT_EQ(s->rowHeightPx(0), 20);
    EXPECT_EQ(s->rowHeightPx(4), 40);
}

TEST(XlSheet, MergeRules) {
    BookPtr book(xl::xlCreateXMLBookW());
    xl::Sheet* s = book->addSheet("S");
    struct Case {
        int r1, r2, c1, c2;
        bool ok;
        int countAfter;
    };
    const Case cases[] = {
        {0, 1, 0, 2, true, 1},    // stored
        {5, 5, 5, 5, true, 1},    // one cell: skipped
        {3, 2, 0, 1, false, 1},   // reversed rows
        {8, 9, 4, 3, false, 1},   // reversed columns
        {1, 3, 2, 4, false, 1},   // overlaps the first
        {2, 3, 0, 2, true, 2},    // touches, does not overlap
        {10, 40, 6, 6, true, 3},  // a tall one
        {30, 31, 5, 7, false, 3}, // meets the tall one well below its first row
        {41, 42, 6, 6, true, 4},  // right under it
        {0, 50, 9, 9, true, 5},   // beside all of them
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->setMerge(c.r1, c.r2, c.c1, c.c2), c.ok) << c.r1 << "," << c.r2 << "," << c.c1 << "," << c.c2;
        EXPECT_EQ(s->mergeSize(), c.countAfter);
    }
    int r1, r2, c1, c2;
    ASSERT_TRUE(s->getMerge(3, 1, &r1, &r2, &c1, &c2));
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(c2, 2);
    EXPECT_TRUE(s->delMerge(3, 1));
    EXPECT_FALSE(s->delMerge(3, 1));
    EXPECT_EQ(s->mergeSize(), 4);
    // The range removed frees its cells; the others still hold theirs.
    EXPECT_TRUE(s->setMerge(2, 3, 0, 1));
    EXPECT_FALSE(s->setMerge(20, 20, 6, 7));
    EXPECT_FALSE(s->setMerge(45, 45, 8, 9));
    EXPECT_TRUE(s->delMerge(25, 6));
    EXPECT_TRUE(s->setMerge(20, 20, 6, 7));
    EXPECT_EQ(s->mergeSize(), 5);
}

// The embedded-part rows are rearranged with copies, clears and merges; empty cells move too.
TEST(XlSheet, CopyAndClearCells) {
    BookPtr book(xl::xlCreateXMLBookW());
    xl::Format* f = book->addFormat();
    xl::Sheet* s = book->addSheet("S");
    s->writeStr(0, 2, u"M1", f);
    s->writeNum(0, 5, 4);
    ASSERT_TRUE(s->copyCell(0, 2, 0, 0));
    ASSERT_TRUE(s->copyCell(0, 3, 0, 1));  // empty source
    s->writeStr(0, 1, "old");
    ASSERT_TRUE(s->copyCell(0, 3, 0, 1));
    ASSERT_TRUE(s->copyCell(0, 5, 0, 10));
    s->clear(0, 0, 2, 6);
    EXPECT_STREQ(s->readStr(0, 0), "M1");
    EXPECT_EQ(s->cellFormat(0, 0), f);
    EXPECT_EQ(s->cellType(0, 1), xl::CELLTYPE_EMPTY);
    EXPECT_EQ(s->cellType(0, 2), xl::CELLTYPE_EMPTY);
    EXPECT_EQ(s->readStr(0, 2), nullptr);
    EXPECT_DOUBLE_EQ(s->readNum(0, 10), 4);
    EXPECT_EQ(s->lastRow(), 1);
    EXPECT_EQ(s->lastCol(), 11);
    s->clear();
    EXPECT_EQ(s->lastRow(), 0);
}

// Rows are made with room for as many cells as the row above holds; whatever the order of the
// writes (rows in order, backwards, at random, wide rows above narrow ones), the sheet holds what
// a plain map of the writes holds, row by row in column order.
TEST(XlSheet, CellsWrittenInAnyOrderMatchAMapOfTheWrites) {
    std::mt19937 rng(63);
    for (int round = 0; round < 60; ++round) {
        BookPtr book(xl::xlCreateXMLBookW());
        xl::Sheet* s = book->addSheet("S");
        std::map<std::pair<int, int>, std::string> model;
        const int order = round % 3;  // 0 rows ascending, 1 rows descending, 2 at random
        const int rows = 1 + int(rng() % 40);
        for (int i = 0; i < 400; ++i) {
            const int row = order == 0 ? i * rows / 400 : order == 1 ? rows - 1 - i * rows / 400 : int(rng() % unsigned(rows));
            const int col = int(rng() % (row % 4 == 0 ? 40u : 3u));
            const std::string text = "t" + std::to_string(i);
            if (rng() % 7 == 0) {
                s->clear(row, row, col, col);
                model.erase({row, col});
            } else if (rng() % 3 == 0) {
                s->writeNum(row, col, i);
                model[{row, col}] = "#" + std::to_string(i);
            } else {
                s->writeStr(row, col, text);
                model[{row, col}] = text;
            }
        }
        std::map<std::pair<int, int>, std::string> held;
        for (const auto& [row, cells] : s->rowsOfCells()) {
            int last = -1;
            for (const xl::Cell& c : cells.cells) {
                ASSERT_GT(c.col, last) << "round " << round;
                last = c.col;
                held[{row, c.col}] = c.type == xl::CELLTYPE_NUMBER ? "#" + std::to_string(int(c.num)) : c.str;
            }
        }
        ASSERT_EQ(held, model) << "round " << round;
    }
}

TEST(XlSheet, TextsAndOutOfRangeCells) {
    BookPtr book(xl::xlCreateBookW());
    xl::Sheet* s = book->addSheet(u"表");
    EXPECT_STREQ(s->name(), "表");
    EXPECT_TRUE(s->writeStr(0, 0, u"钢筋\U0001F600"));
    EXPECT_STREQ(s->readStr(0, 0), "钢筋\xF0\x9F\x98\x80");
    EXPECT_FALSE(s->writeStr(-1, 0, "x"));
    EXPECT_FALSE(s->writeNum(0, xl::kMaxCols, 1));
    EXPECT_EQ(s->cellType(0, 1), xl::CELLTYPE_EMPTY);
}

TEST(XlBook, PicturesAreCheckedAndShared) {
    BookPtr book(xl::xlCreateXMLBookW());
    std::string png = xltest::fixture("red40x20.png");
    std::string jpg = xltest::fixture("green16x8.jpg");
    int a = book->addPicture2(png.data(), static_cast<unsigned>(png.size()));
    int b = book->addPicture2(jpg.data(), static_cast<unsigned>(jpg.size()));
    int again = book->addPicture2(png.data(), static_cast<unsigned>(png.size()));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(again, a);
    EXPECT_EQ(book->pictureSize(), 2);
    EXPECT_EQ(book->addPicture2("not a picture", 13), -1);
    EXPECT_EQ(book->addPicture2(png.data(), 20), -1);  // cut-off header
    const char* data = nullptr;
    unsigned size = 0;
    EXPECT_EQ(book->getPicture(1, &data, &size), xl::PICTURETYPE_JPEG);
    EXPECT_EQ(std::string(data, size), jpg);

    xl::Sheet* s = book->addSheet("S");
    EXPECT_FALSE(s->setPicture2(0, 0, 7));
    ASSERT_TRUE(s->setPicture2(2, 1, a, 100, 50, 1, 1));
    ASSERT_TRUE(s->setPicture2(0, 0, b));
    int top, left, bottom, right, w, h, ox, oy;
    EXPECT_EQ(s->getPicture(0, &top, &left, &bottom, &right, &w, &h, &ox, &oy), a);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 2);   // 1 + 100 pixels from column B (64 wide) end in column C
    EXPECT_EQ(bottom, 4);  // 1 + 50 pixels from row 3 (20 high) end in row 5
    EXPECT_EQ(w, 100);
    EXPECT_EQ(ox, 1);
    EXPECT_EQ(s->getPicture(1, nullptr, nullptr, nullptr, nullptr, &w, &h, nullptr, nullptr), b);
    EXPECT_EQ(w, 16);  // the picture's own size
    EXPECT_EQ(h, 8);
}

// The anchor rule cell by cell, as Excel and libxlsxwriter place a picture: the offset steps over
// whole cells (stopping at a 0-pixel one), the size over every cell it passes.
struct WalkedEnd {
    int row, col, offsetX, offsetY;
};
WalkedEnd walkedEnd(const xl::Sheet& s, const xl::PlacedPicture& p) {
    long long x = p.offsetX, y = p.offsetY;
    int col = p.col, row = p.row;
    while (col < xl::kMaxCols - 1 && x >= s.colWidthPx(col) && s.colWidthPx(col) > 0) x -= s.colWidthPx(col++);
    while (row < xl::kMaxRows - 1 && y >= s.rowHeightPx(row) && s.rowHeightPx(row) > 0) y -= s.rowHeightPx(row++);
    long long w = p.width + x, h = p.height + y;
    while (col < xl::kMaxCols - 1 && w >= s.colWidthPx(col)) w -= s.colWidthPx(col++);
    while (row < xl::kMaxRows - 1 && h >= s.rowHeightPx(row)) h -= s.rowHeightPx(row++);
    return WalkedEnd{row, col, static_cast<int>(w), static_cast<int>(h)};
}

// Anchors are counted over runs of default-sized rows and columns; they must land where the walk
// over every cell lands, across hidden and 0-high rows, narrow, hidden and wide columns, a sheet
// whose default row height shows as 0 pixels, and pictures reaching the sheet's last row or column
// (whose leftover offsets are capped to the sheet).
TEST(XlSheet, PictureAnchorsLandWhereTheCellWalkLands) {
    struct Picture {
        int row, col, width, height, offsetX, offsetY;
        bool withinSheet;
    };
    const Picture pictures[] = {
        {2, 1, 100, 50, 1, 1, true},           {0, 0, 0, 0, 0, 0, true},
        {3, 0, 300, 400, 70, 25, true},        {4, 3, 10, 10, 0, 0, true},
        {9, 2, 5000, 2000, 640, 900, true},    {5, 0, 64, 20, 64, 20, true},
        {1048570, 16380, 1000, 1000, 0, 0, false},
        {100, 100, 5, 5, 2000000000, 2000000000, false},
        {7, 7, 2000000000, 2000000000, 3, 3, false},
    };
    for (const bool zeroDefault : {false, true}) {
        BookPtr book(xl::xlCreateXMLBookW());
        const std::string png = xltest::fixture("red40x20.png");
        const int id = book->addPicture2(png.data(), static_cast<unsigned>(png.size()));
        xl::Sheet* s = book->addSheet("S");
        s->setCol(1, 1, 20);
        s->setCol(2, 2, 0.5);
        s->setCol(3, 4, 12, nullptr, true);
        s->setCol(6, 40, 0);
        s->setCol(50, 60, 255);
        s->setRow(4, 30);
        s->setRow(5, 12, nullptr, true);
        s->setRow(6, 0);
        for (int r = 20; r < 40; ++r) s->setRow(r, r % 3 == 0 ? 0 : 409);
        if (zeroDefault) xl::ReaderAccess::setDefaultRowHeight(*s, 0.05);
        for (const Picture& p : pictures)
            ASSERT_TRUE(s->setPicture2(p.row, p.col, id, p.width, p.height, p.offsetX, p.offsetY));
        for (int i = 0; i < s->pictureSize(); ++i) {
            SCOPED_TRACE(testing::Message() << "picture " << i << (zeroDefault ? ", 0-pixel rows" : ""));
            const xl::PlacedPicture& p = s->placedPictures()[static_cast<std::size_t>(i)];
            const WalkedEnd walked = walkedEnd(*s, p);
            int bottom = -1, right = -1, rowEnd = -1, colEnd = -1, xEnd = -1, yEnd = -1;
            s->getPicture(i, nullptr, nullptr, &bottom, &right, nullptr, nullptr, nullptr, nullptr);
            s->pictureAnchor(p, &rowEnd, &colEnd, &xEnd, &yEnd);
            EXPECT_EQ(bottom, walked.row);
            EXPECT_EQ(right, walked.col);
            EXPECT_EQ(rowEnd, walked.row);
            EXPECT_EQ(colEnd, walked.col);
            if (pictures[i].withinSheet) {
                EXPECT_EQ(xEnd, walked.offsetX);
                EXPECT_EQ(yEnd, walked.offsetY);
            } else {
                EXPECT_GE(xEnd, 0);
                EXPECT_LE(xEnd, walked.offsetX);
                EXPECT_GE(yEnd, 0);
                EXPECT_LE(yEnd, walked.offsetY);
            }
        }
        // A size set afterwards moves the anchors with it.
        s->setRow(2, 100);
        int bottom = -1;
        s->getPicture(0, nullptr, nullptr, &bottom, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(bottom, walkedEnd(*s, s->placedPictures()[0]).row);
        EXPECT_EQ(bottom, 2);
    }
}

TEST(XlBook, FormatsUseTheirBooksFonts) {
    BookPtr book(xl::xlCreateXMLBookW());
    BookPtr other(xl::xlCreateXMLBookW());
    xl::Format* f = book->addFormat();
    EXPECT_EQ(f->font(), book->defaultFont());
    EXPECT_FALSE(f->setFont(other->addFont()));
    xl::Font* bold = book->addFont();
    bold->setBold();
    EXPECT_TRUE(f->setFont(bold));
    EXPECT_STREQ(book->defaultFont()->name(), "Calibri");
    EXPECT_STREQ(other->defaultFont()->name(), "Calibri");
    BookPtr xls(xl::xlCreateBookA());
    EXPECT_STREQ(xls->defaultFont()->name(), "Arial");
    EXPECT_TRUE(book->setLocale("UTF-8"));
    EXPECT_FALSE(book->setLocale("GBK"));
    EXPECT_EQ(book->getSheet(0), nullptr);
}

}  // namespace
