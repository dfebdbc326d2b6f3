// One worksheet of a book: string and number cells with their formats, column widths (characters),
// row heights (points), merged ranges and placed pictures. Rows and columns count from 0
// (column 0 is A). Sheets belong to their book.
#pragma once

#include "xl/Enums.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace xl {

class Book;
class Format;

// Largest row and column indexes an .xlsx sheet can hold; .xls books refuse more than 65536 rows
// and 256 columns when saved.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;
// Width and height a sheet uses where none was set.
inline constexpr double kDefaultColWidth = 8.43;
inline constexpr double kDefaultRowHeight = 15.0;

struct Cell {
    int col = 0;
    CellType type = CELLTYPE_EMPTY;
    double num = 0.0;
    std::string str;
    Format* format = nullptr;
    // A number cell computed by this formula ("J4*K4", without "="); num is its value.
    std::string formula;
};

// How a sheet prints: orientation, scaling to a number of pages wide (0: no scaling), the rows
// repeated at the top of every page, the area printed (-1: none set) and the paper by its
// spreadsheet code (kPaperA4, kPaperA3; 0: chosen from the printed width, see Sheet::paperSize).
constexpr int kPaperA3 = 8;
constexpr int kPaperA4 = 9;
struct PageSetup {
    bool landscape = false;
    int paper = 0;
    int fitPagesWide = 0;
    int repeatRowFirst = -1, repeatRowLast = -1;
    int printRowFirst = -1, printColFirst = -1, printRowLast = -1, printColLast = -1;
};

struct ColRange {
    int last = 0;
    double width = kDefaultColWidth;
    Format* format = nullptr;
    bool hidden = false;
};

struct RowInfo {
    double height = kDefaultRowHeight;
    Format* format = nullptr;
    bool hidden = false;
};

struct MergeRange {
    int rowFirst = 0, rowLast = 0, colFirst = 0, colLast = 0;
    bool contains(int row, int col) const {
        return row >= rowFirst && row <= rowLast && col >= colFirst && col <= colLast;
    }
};

// A picture of the book placed on the sheet: its top-left cell, pixel size and offsets.
struct PlacedPicture {
    int row = 0, col = 0;
    int pictureId = 0;
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0;
    Position position = POSITION_ONLY_MOVE;
};

class Sheet {
public:
    const char* name() const { return name_.c_str(); }
    void setName(std::string_view utf8) { name_ = utf8; }
    void setName(std::u16string_view text);

    // ---- cells ----
    // A string cell (UTF-8 or UTF-16 text); nullptr format = the default format. False for a
    // position outside the sheet.
    bool writeStr(int row, int col, std::string_view utf8, Format* format = nullptr);
    // A text made for the cell is moved into it.
    bool writeStr(int row, int col, std::string&& utf8, Format* format = nullptr);
    bool writeStr(int row, int col, std::u16string_view text, Format* format = nullptr);
    bool writeStr(int row, int col, const char* utf8, Format* format = nullptr);
    bool writeStr(int row, int col, const char16_t* text, Format* format = nullptr);
    bool writeNum(int row, int col, double value, Format* format = nullptr);
    // A number cell holding a formula (without "=") and its computed value, which readers that
    // do not compute formulas show.
    bool writeFormula(int row, int col, std::string_view formula, double value, Format* format = nullptr);
    // The formula of a cell; empty for a cell without one.
    const std::string& cellFormula(int row, int col) const;

    PageSetup& pageSetup() { return pageSetup_; }
    // Rows first..last printed again at the top of every page.
    void repeatRowsOnEveryPage(int first, int last) {
        pageSetup_.repeatRowFirst = first;
        pageSetup_.repeatRowLast = last;
    }
    const PageSetup& pageSetup() const { return pageSetup_; }
    // A sheet without print settings of its own prints landscape, one page wide; one with its
    // own keeps them. Either way a sheet without a print area gets its cells as the area.
    void printOnePageWideUnlessSet();
    // The paper the sheet prints on: its own when set, else A4, or A3 when the printed columns
    // are wider than A4's printable width in the sheet's orientation.
    int paperSize() const;
    // A cell holding only a format.
    bool writeBlank(int row, int col, Format* format);
    CellType cellType(int row, int col) const;
    // The cell's text, or nullptr when the cell holds no string. Valid until the sheet changes.
    const char* readStr(int row, int col, Format** format = nullptr) const;
    // The cell's number, 0 when the cell holds none.
    double readNum(int row, int col, Format** format = nullptr) const;
    Format* cellFormat(int row, int col) const;
    // Copies value and format; an empty source empties the destination.
    bool copyCell(int rowSrc, int colSrc, int rowDst, int colDst);
    // Empties every cell of the range (merges and pictures stay).
    void clear(int rowFirst = 0, int rowLast = kMaxRows - 1, int colFirst = 0, int colLast = kMaxCols - 1);
    // First used row/column and one past the last (0, 0 for an empty sheet).
    int firstRow() const;
    int lastRow() const;
    int firstCol() const;
    int lastCol() const;

    // ---- sizes ----
    // Width in characters of columns first..last; a later call wins where ranges overlap.
    bool setCol(int colFirst, int colLast, double width, Format* format = nullptr, bool hidden = false);
    double colWidth(int col) const;
    // The width in pixels that Excel shows for the column.
    int colWidthPx(int col) const;
    bool setRow(int row, double height, Format* format = nullptr, bool hidden = false);
    // The row's height; rows without one have the sheet's default (15 points unless a file said otherwise).
    double rowHeight(int row) const;
    double defaultRowHeight() const { return defaultRowHeight_; }
    int rowHeightPx(int row) const;
    // Non-overlapping column ranges in ascending order, as the writers store them.
    const std::map<int, ColRange>& colRanges() const { return cols_; }
    const std::map<int, RowInfo>& rowInfos() const { return rows_; }

    // ---- merges ----
    // False for a reversed range, a range outside the sheet or one overlapping an existing merge;
    // a one-cell range is skipped (true, nothing stored).
    bool setMerge(int rowFirst, int rowLast, int colFirst, int colLast);
    // Removes the merged range holding the cell; false when there is none.
    bool delMerge(int row, int col);
    bool getMerge(int row, int col, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const;
    int mergeSize() const { return static_cast<int>(merges_.size()); }
    bool merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const;

    // ---- pictures ----
    // Places picture pictureId of the book with its top-left corner at the cell plus the offsets;
    // width or height -1 takes the picture's own size. False for an unknown picture id.
    bool setPicture2(int row, int col, int pictureId, int width = -1, int height = -1, int offsetX = 0,
                     int offsetY = 0, Position position = POSITION_ONLY_MOVE);
    int pictureSize() const { return static_cast<int>(pictures_.size()); }
    // The book picture index of the index-th placed picture (or -1) with its anchor cells and size.
    int getPicture(int index, int* rowTop, int* colLeft, int* rowBottom, int* colRight, int* width,
                   int* height, int* offsetX, int* offsetY) const;
    const std::vector<PlacedPicture>& placedPictures() const { return pictures_; }

    // ---- walking the cells (writers) ----
    struct Row {
        std::vector<Cell> cells;  // ascending column
    };
    const std::map<int, Row>& rowsOfCells() const { return cellRows_; }
    Book* book() const { return book_; }

private:
    friend class Book;
    friend struct ReaderAccess;
    Sheet(Book* book, std::string_view name) : book_(book), name_(name) {}

    // Pixel positions along the rows or the columns of the sheet: the explicitly sized ranges,
    // in order, over the default size, with the position where each range starts. Runs of
    // default-sized rows or columns are counted, never walked.
    class PixelTrack {
    public:
        void reset(int count, int defaultPx);
        // Ranges are added in ascending order and do not overlap.
        void add(int first, int last, int px);
        void finish();
        int count() const { return count_; }
        // The pixel position where index starts; position(count()) is the whole extent.
        std::int64_t position(int index) const;
        // The first index whose end lies past pixel position p; the last index when none does.
        int indexAt(std::int64_t p) const;
        // The first index from index on that is 0 pixels wide; count() when there is none.
        int firstEmptyFrom(int index) const;

    private:
        struct Range {
            int first = 0, last = 0, px = 0;
            std::int64_t start = 0;  // pixel position of first
        };
        struct Span {
            int first = 0, last = 0;
        };
        int count_ = 0;
        int defaultPx_ = 0;
        std::vector<Range> ranges_;
        std::vector<Span> empty_;  // the 0-pixel indexes, ascending
    };
    struct PictureEnd {
        int row = 0, col = 0, offsetX = 0, offsetY = 0;
    };
    Cell* cellAt(int row, int col, bool create);
    const Cell* findCell(int row, int col) const;
    void eraseCell(int row, int col);
    // Bottom-right anchor of a picture of the given pixel size placed at (row, col) + offsets.
    void anchorEnd(int row, int col, int offsetX, int offsetY, int width, int height, int* rowEnd,
                   int* colEnd, int* offsetXEnd, int* offsetYEnd) const;
    // The bottom-right anchor of the index-th placed picture, computed once while the sizes stay.
    PictureEnd pictureEnd(std::size_t index) const;
    // The row and column tracks (anchorMutex_ held), built again after a size changed.
    void buildTracksLocked() const;
    PictureEnd anchorEndLocked(int row, int col, int offsetX, int offsetY, int width, int height) const;
    // Pixels of the rows (or columns) first to end - 1, counted without walking them.
    std::int64_t spanPx(bool rows, int first, int end) const;
    // Sizes changed: tracks and picture anchors are computed afresh when next asked for.
    void sizesChanged();

    Book* book_;
    std::string name_;
    PageSetup pageSetup_;
    std::map<int, Row> cellRows_;
    std::map<int, ColRange> cols_;
    std::map<int, RowInfo> rows_;
    std::vector<MergeRange> merges_;
    // The same merges by first row, so that a new merge is tested against those whose rows can
    // meet its own: first rows from its first row less the tallest merge's extra rows to its last.
    std::multimap<int, MergeRange> mergesByRow_;
    int tallestMerge_ = 0;
    std::vector<PlacedPicture> pictures_;
    double defaultRowHeight_ = kDefaultRowHeight;
    // Anchor arithmetic, filled on demand by const readers (hence the lock).
    mutable std::mutex anchorMutex_;
    mutable bool tracksBuilt_ = false;
    mutable PixelTrack rowTrack_, colTrack_;
    mutable std::vector<PictureEnd> pictureEnds_;  // of the first pictures, in order

public:
    // Anchor arithmetic shared by the .xls writer and the readers.
    void pictureAnchor(const PlacedPicture& picture, int* rowEnd, int* colEnd, int* offsetXEnd,
                       int* offsetYEnd) const;
};

}  // namespace xl
