/*
 * Keeps one sheet's cells, column and row sizes, merges and placed pictures, and works out where
 * pictures end. Cells lie in a map of rows, each a vector sorted by column; cellAt is the way in
 * for reads and writes, and a row that loses its last cell is removed. Pixel positions come from
 * two tracks, built on first use under anchorMutex_ together with a cache of picture ends. Each
 * size change must call sizesChanged so that both are rebuilt. ReaderAccess adds a file's merges
 * last, because their clipping depends on the cells, row heights and pictures.
 */
#include "xl/Sheet.h"

#include "xl/Book.h"
#include "xl/ReaderAccess.h"
#include "xl/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace xl {

namespace {
bool inSheet(int row, int col) { return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxCols; }

// Column widths in pixels as Excel shows them with its default font (7-pixel digits, 5 pixels of
// padding); the same rule libxlsxwriter uses to place pictures.
int widthToPixels(double width) {
    if (width <= 0) return 0;
    // Below one character the padding shrinks with the width; 12 is 7 + 5, so both rules meet at
    // width 1.
    if (width < 1) return static_cast<int>(width * 12 + 0.5);
    // Width 8.43 gives 59 pixels of digits plus 5 of padding, 64 in all.
    return static_cast<int>(width * 7 + 0.5) + 5;
}
}  // namespace

void Sheet::setName(std::u16string_view text) { name_ = detail::toUtf8(text); }

// ---- cells ----

Cell* Sheet::cellAt(int row, int col, bool create) {
    // Sheets are mostly written row by row: try the last row before searching.
    auto it = cellRows_.end();
    // When the last key is below row, the row cannot exist: the iterator stays at end() and no
    // search is made.
    if (!cellRows_.empty() && std::prev(it)->first >= row) {
        it = std::prev(it)->first == row ? std::prev(it) : cellRows_.find(row);
    }
    if (it == cellRows_.end()) {
        if (!create) return nullptr;
        // The row is known to be absent, so this is the first row below it, which serves both as
        // insertion hint and to find the row above.
        const auto next = cellRows_.lower_bound(row);
        // A new row mostly takes as many cells as the row above it: room for them (up to a
        // bound) at once instead of growing cell by cell.
        const std::size_t expected = next == cellRows_.begin() ? 0 : std::prev(next)->second.cells.size();
        it = cellRows_.emplace_hint(next, row, Row{});
        if (expected > 1) it->second.cells.reserve(std::min<std::size_t>(expected, 64));
    }
    auto& cells = it->second.cells;
    // Rows are mostly written left to right: append without searching.
    if (cells.empty() || cells.back().col < col) {
        if (!create) return nullptr;
        cells.push_back(Cell{});
        cells.back().col = col;
        return &cells.back();
    }
    // The last cell is at or past col here, so the search finds either the cell itself or the
    // place that keeps the row sorted.
    auto pos = std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
    if (pos != cells.end() && pos->col == col) return &*pos;
    if (!create) return nullptr;
    // Inserting moves the cells behind it and may reallocate the row, so Cell pointers taken
    // earlier from this row must not be used afterwards.
    pos = cells.insert(pos, Cell{});
    pos->col = col;
    return &*pos;
}

// Casting const away changes nothing here: with create false, cellAt returns before it adds a row
// or a cell.
const Cell* Sheet::findCell(int row, int col) const { return const_cast<Sheet*>(this)->cellAt(row, col, false); }

void Sheet::eraseCell(int row, int col) {
    auto it = cellRows_.find(row);
    if (it == cellRows_.end()) return;
    auto& cells = it->second.cells;
    auto pos = std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
    if (pos != cells.end() && pos->col == col) cells.erase(pos);
    // An empty row must not stay: firstCol and lastCol call front() and back() on each row
    // unchecked.
    if (cells.empty()) cellRows_.erase(it);
}

bool Sheet::writeStr(int row, int col, std::string_view utf8, Format* format) {
    if (!inSheet(row, col)) return false;
    Cell* c = cellAt(row, col, true);
    c->type = CELLTYPE_STRING;
    // A cell that held a formula or number is reused as it is, so each writer resets the fields
    // its own type does not use.
    c->formula.clear();
    c->str.assign(utf8.data(), utf8.size());
    c->num = 0;
    c->format = format;
    return true;
}

bool Sheet::writeStr(int row, int col, std::string&& utf8, Format* format) {
    if (!inSheet(row, col)) return false;
    Cell* c = cellAt(row, col, true);
    c->type = CELLTYPE_STRING;
    c->formula.clear();
    // The text is moved only after the range check, so a refused call leaves the caller's string
    // intact.
    c->str = std::move(utf8);
    c->num = 0;
    c->format = format;
    return true;
}

bool Sheet::writeStr(int row, int col, std::u16string_view text, Format* format) {
    return writeStr(row, col, detail::toUtf8(text), format);
}

bool Sheet::writeStr(int row, int col, const char* utf8, Format* format) {
    // A string_view made from a null pointer would read through it to find the length.
    if (!utf8) return false;
    return writeStr(row, col, std::string_view(utf8), format);
}

bool Sheet::writeStr(int row, int col, const char16_t* text, Format* format) {
    if (!text) return false;
    return writeStr(row, col, std::u16string_view(text), format);
}

bool Sheet::writeNum(int row, int col, double value, Format* format) {
    if (!inSheet(row, col)) return false;
    Cell* c = cellAt(row, col, true);
    c->type = CELLTYPE_NUMBER;
    c->num = value;
    c->str.clear();
    c->formula.clear();
    c->format = format;
    return true;
}

bool Sheet::writeFormula(int row, int col, std::string_view formula, double value, Format* format) {
    if (!writeNum(row, col, value, format)) return false;
    // Must follow writeNum, which clears the formula. The cell stays a number cell whose num is
    // the value given with the formula.
    cellAt(row, col, true)->formula = formula;
    return true;
}

void Sheet::printOnePageWideUnlessSet() {
    PageSetup& page = pageSetup_;
    // Any one of the three settings counts as a choice already made and keeps orientation and fit
    // as they are.
    if (!page.landscape && page.fitPagesWide <= 0 && page.printRowFirst < 0) {
        page.landscape = true;
        page.fitPagesWide = 1;
    }
    // An existing print area is kept, and a sheet without cells gets none. Otherwise the area runs
    // from A1 to the last used cell, even where the first rows or columns are empty.
    if (page.printRowFirst >= 0 || cellRows_.empty()) return;
    page.printRowFirst = 0;
    page.printColFirst = 0;
    page.printRowLast = lastRow() - 1;
    page.printColLast = lastCol() - 1;
}

int Sheet::paperSize() const {
    const PageSetup& page = pageSetup_;
    if (page.paper > 0) return page.paper;
    // Without a print area the used columns count from column 0. On an empty sheet last is -1, the
    // sum stays 0 and the result is A4.
    int first = 0, last = lastCol() - 1;
    if (page.printColFirst >= 0 && page.printColLast >= page.printColFirst) {
        first = page.printColFirst;
        last = page.printColLast;
    }
    double px = 0;
    for (int c = first; c <= last; ++c) px += colWidthPx(c);
    // A4 less the default side margins of 0.7 inch each, in pixels at 96 per inch.
    const double printableMm = (page.landscape ? 297.0 : 210.0) - 2 * 0.7 * 25.4;
    // Portrait leaves 174.44 mm, about 659 pixels: ten columns of 64 pixels (640) fit A4, eleven
    // (704) need A3. Landscape leaves about 988 pixels. Hidden columns add nothing to the sum.
    return px > printableMm * 96.0 / 25.4 ? kPaperA3 : kPaperA4;
}

const std::string& Sheet::cellFormula(int row, int col) const {
    // Static, so that a reference can be returned for a cell that does not exist.
    static const std::string none;
    const Cell* c = findCell(row, col);
    return c ? c->formula : none;
}

bool Sheet::writeBlank(int row, int col, Format* format) {
    if (!inSheet(row, col)) return false;
    Cell* c = cellAt(row, col, true);
    // A blank cell is stored and carries its format, whereas CELLTYPE_EMPTY is also the answer for
    // a cell that is not there.
    c->type = CELLTYPE_BLANK;
    c->formula.clear();
    c->num = 0;
    c->str.clear();
    c->format = format;
    return true;
}

CellType Sheet::cellType(int row, int col) const {
    const Cell* c = findCell(row, col);
    return c ? c->type : CELLTYPE_EMPTY;
}

const char* Sheet::readStr(int row, int col, Format** format) const {
    const Cell* c = findCell(row, col);
    // The format is handed out before the type check, so callers get it even when the cell holds
    // no string.
    if (format) *format = c ? c->format : nullptr;
    if (!c || c->type != CELLTYPE_STRING) {
        if (book_) book_->setError("cell is not a string");
        return nullptr;
    }
    // The pointer is into the cell's own string and lasts only until that cell is changed, moved
    // or erased.
    return c->str.c_str();
}

double Sheet::readNum(int row, int col, Format** format) const {
    const Cell* c = findCell(row, col);
    if (format) *format = c ? c->format : nullptr;
    // Unlike readStr this sets no error, so a result of 0 may also mean a missing, text or error
    // cell; cellType tells them apart.
    if (!c || (c->type != CELLTYPE_NUMBER && c->type != CELLTYPE_BOOLEAN)) return 0.0;
    return c->num;
}

Format* Sheet::cellFormat(int row, int col) const {
    const Cell* c = findCell(row, col);
    return c ? c->format : nullptr;
}

bool Sheet::copyCell(int rowSrc, int colSrc, int rowDst, int colDst) {
    if (!inSheet(rowSrc, colSrc) || !inSheet(rowDst, colDst)) return false;
    if (rowSrc == rowDst && colSrc == colDst) return true;
    const Cell* src = findCell(rowSrc, colSrc);
    // Copying a missing cell empties the destination, format included.
    if (!src) {
        eraseCell(rowDst, colDst);
        return true;
    }
    Cell copy = *src;  // the destination may be inserted before the source and move it
    Cell* dst = cellAt(rowDst, colDst, true);
    // The column is the sort key of the row. Left at the source's value, it would break the binary
    // searches in the destination row.
    copy.col = colDst;
    *dst = std::move(copy);
    return true;
}

void Sheet::clear(int rowFirst, int rowLast, int colFirst, int colLast) {
    if (rowFirst > rowLast || colFirst > colLast) return;
    // Both bounds are inclusive. The loop header has no step because the body either erases the
    // row or moves on.
    for (auto it = cellRows_.lower_bound(rowFirst); it != cellRows_.end() && it->first <= rowLast;) {
        auto& cells = it->second.cells;
        cells.erase(std::remove_if(cells.begin(), cells.end(),
                                   [&](const Cell& c) { return c.col >= colFirst && c.col <= colLast; }),
                    cells.end());
        it = cells.empty() ? cellRows_.erase(it) : std::next(it);
    }
}

int Sheet::firstRow() const { return cellRows_.empty() ? 0 : cellRows_.begin()->first; }
// One past the last used row: a single cell on row 4 gives firstRow 4 and lastRow 5. An empty
// sheet gives 0 for both, so loops over the range do nothing.
int Sheet::lastRow() const { return cellRows_.empty() ? 0 : cellRows_.rbegin()->first + 1; }

int Sheet::firstCol() const {
    if (cellRows_.empty()) return 0;
    int first = kMaxCols;
    // Each row is sorted and holds at least one cell, so its front is its leftmost column.
    for (const auto& [r, row] : cellRows_) first = std::min(first, row.cells.front().col);
    return first;
}

int Sheet::lastCol() const {
    int last = 0;
    for (const auto& [r, row] : cellRows_) last = std::max(last, row.cells.back().col + 1);
    return last;
}

// ---- sizes ----

bool Sheet::setCol(int colFirst, int colLast, double width, Format* format, bool hidden) {
    // Written as !(width >= 0) so that NaN is refused along with negative widths.
    if (colFirst < 0 || colLast >= kMaxCols || colFirst > colLast || !(width >= 0) || width > 255) return false;
    // Keep non-overlapping ranges: cut every range the new one touches, then insert it.
    auto it = cols_.upper_bound(colFirst);
    // Only the range starting at or before colFirst can reach in from the left. Setting 5..6
    // inside 2..10 shortens it to 2..4 and adds its tail as 7..10 with the old width and format.
    if (it != cols_.begin()) {
        auto prev = std::prev(it);
        if (prev->second.last >= colFirst) {
            ColRange tail = prev->second;
            prev->second.last = colFirst - 1;
            if (tail.last > colLast) cols_[colLast + 1] = ColRange{tail.last, tail.width, tail.format, tail.hidden};
            // A range that started exactly at colFirst has nothing left before the new one.
            if (prev->second.last < prev->first) cols_.erase(prev);
        }
    }
    // Ranges starting inside the new one are removed. One that runs past colLast keeps its
    // remainder under a new key, and as ranges never overlap, no later one can start inside.
    for (it = cols_.lower_bound(colFirst); it != cols_.end() && it->first <= colLast;) {
        if (it->second.last > colLast) {
            // Copied first, because erasing the entry invalidates it.
            ColRange rest = it->second;
            cols_.erase(it);
            cols_[colLast + 1] = rest;
            break;
        }
        it = cols_.erase(it);
    }
    cols_[colFirst] = ColRange{colLast, width, format, hidden};
    sizesChanged();
    return true;
}

double Sheet::colWidth(int col) const {
    auto it = cols_.upper_bound(col);
    if (it == cols_.begin()) return kDefaultColWidth;
    --it;
    // The nearest range starting at or before col may end before it; columns in such gaps have the
    // default width.
    return it->second.last >= col ? it->second.width : kDefaultColWidth;
}

int Sheet::colWidthPx(int col) const {
    auto it = cols_.upper_bound(col);
    if (it != cols_.begin()) {
        --it;
        // Hidden columns take no pixels, though colWidth still reports their stored width.
        if (it->second.last >= col && it->second.hidden) return 0;
    }
    return widthToPixels(colWidth(col));
}

bool Sheet::setRow(int row, double height, Format* format, bool hidden) {
    if (row < 0 || row >= kMaxRows || !(height >= 0) || height > 409) return false;
    // Replaces the row's whole entry, so an earlier format or hidden flag is lost unless passed
    // again.
    rows_[row] = RowInfo{height, format, hidden};
    sizesChanged();
    return true;
}

double Sheet::rowHeight(int row) const {
    auto it = rows_.find(row);
    return it == rows_.end() ? defaultRowHeight_ : it->second.height;
}

int Sheet::rowHeightPx(int row) const {
    auto it = rows_.find(row);
    if (it != rows_.end() && it->second.hidden) return 0;
    // Rounds down: 15 points are 20 pixels, 14.4 points (19.2) are 19. buildTracksLocked uses the
    // same rule for default rows.
    return static_cast<int>(4.0 / 3.0 * rowHeight(row));
}

// ---- merges ----

bool Sheet::setMerge(int rowFirst, int rowLast, int colFirst, int colLast) {
    // A reversed range is refused rather than swapped: swapped, it would overlap ranges the
    // caller did not mean, and Excel reports overlapping merges as a damaged file.
    if (rowFirst > rowLast || colFirst > colLast || !inSheet(rowFirst, colFirst) || !inSheet(rowLast, colLast)) {
        if (book_) book_->setError("invalid merge range");
        return false;
    }
    // A single cell needs no merge: the call succeeds, but nothing is stored and merge() will not
    // list it.
    if (rowFirst == rowLast && colFirst == colLast) return true;
    // No merge spans more than tallestMerge_ rows below its first, so one starting earlier cannot
    // reach rowFirst. With a tallest of 3 and a new merge at row 10, the search starts at row 7;
    // one from row 6 ends at row 9 or before.
    for (auto it = mergesByRow_.lower_bound(rowFirst - tallestMerge_); it != mergesByRow_.end() && it->first <= rowLast;
         ++it) {
        const MergeRange& m = it->second;
        // Two ranges overlap when, on both axes, each starts no later than the other ends.
        if (rowFirst <= m.rowLast && m.rowFirst <= rowLast && colFirst <= m.colLast && m.colFirst <= colLast) {
            if (book_) book_->setError("merge range overlaps another");
            return false;
        }
    }
    const MergeRange range{rowFirst, rowLast, colFirst, colLast};
    // Both lists hold the same merges and must change together: merges_ gives the order merge()
    // indexes, mergesByRow_ the quick overlap search.
    merges_.push_back(range);
    mergesByRow_.emplace(rowFirst, range);
    // Grows only. After a deletion it may be larger than needed, which lengthens the search but
    // misses no overlap.
    tallestMerge_ = std::max(tallestMerge_, rowLast - rowFirst);
    return true;
}

bool Sheet::delMerge(int row, int col) {
    for (auto it = merges_.begin(); it != merges_.end(); ++it) {
        if (it->contains(row, col)) {
            // Merges side by side can start on the same row, so the entry is picked out by its
            // other three bounds as well.
            const auto [first, last] = mergesByRow_.equal_range(it->rowFirst);
            for (auto byRow = first; byRow != last; ++byRow)
                if (byRow->second.colFirst == it->colFirst && byRow->second.colLast == it->colLast &&
                    byRow->second.rowLast == it->rowLast) {
                    mergesByRow_.erase(byRow);
                    break;
                }
            merges_.erase(it);
            return true;
        }
    }
    return false;
}

bool Sheet::getMerge(int row, int col, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const {
    // Overlaps are refused on entry, so at most one merge contains the cell and the first hit is
    // the answer.
    for (const MergeRange& m : merges_) {
        if (m.contains(row, col)) {
            if (rowFirst) *rowFirst = m.rowFirst;
            if (rowLast) *rowLast = m.rowLast;
            if (colFirst) *colFirst = m.colFirst;
            if (colLast) *colLast = m.colLast;
            return true;
        }
    }
    return false;
}

bool Sheet::merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const {
    if (index < 0 || index >= mergeSize()) return false;
    const MergeRange& m = merges_[static_cast<std::size_t>(index)];
    if (rowFirst) *rowFirst = m.rowFirst;
    if (rowLast) *rowLast = m.rowLast;
    if (colFirst) *colFirst = m.colFirst;
    if (colLast) *colLast = m.colLast;
    return true;
}

// ---- pictures ----

bool Sheet::setPicture2(int row, int col, int pictureId, int width, int height, int offsetX, int offsetY,
                        Position position) {
    const Picture* pic = book_ ? book_->picture(pictureId) : nullptr;
    if (!pic || !inSheet(row, col) || offsetX < 0 || offsetY < 0) return false;
    // A negative size asks for the picture's own pixels; zero is kept as a size.
    if (width < 0) width = pic->width;
    if (height < 0) height = pic->height;
    // Appending leaves the cached picture ends valid, as pictureEnd extends its cache in this same
    // order.
    pictures_.push_back(PlacedPicture{row, col, pictureId, width, height, offsetX, offsetY, position});
    return true;
}

// ---- picture anchors ----

void Sheet::PixelTrack::reset(int count, int defaultPx) {
    count_ = count;
    defaultPx_ = defaultPx;
    ranges_.clear();
    empty_.clear();
}

// Ranges must come in ascending order without overlap: finish() sums them in one pass and
// position() searches them by bisection. The start stays 0 until finish() runs.
void Sheet::PixelTrack::add(int first, int last, int px) {
    ranges_.push_back(Range{first, last, px, 0});
}

void Sheet::PixelTrack::finish() {
    std::int64_t at = 0;
    int next = 0;  // the first index after the ranges so far
    auto emptyRun = [&](int first, int last) {
        if (first > last) return;
        // Runs that touch are joined, which keeps empty_ a short sorted list for firstEmptyFrom.
        if (!empty_.empty() && empty_.back().last + 1 == first) empty_.back().last = last;
        else empty_.push_back(Span{first, last});
    };
    for (Range& r : ranges_) {
        // First the gap of default cells, then the range itself. With a default of 20, a range
        // 3..4 of 30 pixels starts at 60 and ends at 120.
        at += static_cast<std::int64_t>(r.first - next) * defaultPx_;
        if (defaultPx_ == 0) emptyRun(next, r.first - 1);
        r.start = at;
        at += static_cast<std::int64_t>(r.last - r.first + 1) * r.px;
        if (r.px == 0) emptyRun(r.first, r.last);
        next = r.last + 1;
    }
    // With a default size of 0, everything after the last range is empty too.
    if (defaultPx_ == 0) emptyRun(next, count_ - 1);
}

// The pixel where an index begins; index count_ gives the whole extent. With default 20 and range
// 3..4 at 30 pixels, index 4 begins at 90 and index 6 at 60 + 60 + 20 = 140.
std::int64_t Sheet::PixelTrack::position(int index) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), index,
                               [](int i, const Range& r) { return i < r.first; });
    if (it == ranges_.begin()) return static_cast<std::int64_t>(index) * defaultPx_;
    const Range& r = *std::prev(it);
    if (index <= r.last) return r.start + static_cast<std::int64_t>(index - r.first) * r.px;
    return r.start + static_cast<std::int64_t>(r.last - r.first + 1) * r.px +
           static_cast<std::int64_t>(index - r.last - 1) * defaultPx_;
}

int Sheet::PixelTrack::indexAt(std::int64_t p) const {
    // Positions never fall with the index: search for the first index whose end passes p.
    int low = 0, high = count_ - 1;
    // The strict comparison puts a point on a boundary into the later cell and passes over 0-pixel
    // cells: with 20-pixel cells, 20 gives index 1. A point at or past the extent gives the last
    // index.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (position(mid + 1) > p) high = mid;
        else low = mid + 1;
    }
    return low;
}

int Sheet::PixelTrack::firstEmptyFrom(int index) const {
    auto it = std::lower_bound(empty_.begin(), empty_.end(), index,
                               [](const Span& s, int i) { return s.last < i; });
    // The span found may begin before index, in which case index itself is empty. A result of
    // count_ means no 0-pixel cell follows.
    return it == empty_.end() ? count_ : std::max(it->first, index);
}

void Sheet::sizesChanged() {
    std::lock_guard lock(anchorMutex_);
    // Picture ends are computed from the tracks, so both are dropped together.
    tracksBuilt_ = false;
    pictureEnds_.clear();
}

void Sheet::buildTracksLocked() const {
    // The caller must hold anchorMutex_, because this const method fills shared tracks.
    if (tracksBuilt_) return;
    rowTrack_.reset(kMaxRows, static_cast<int>(4.0 / 3.0 * defaultRowHeight_));
    for (const auto& [row, info] : rows_) rowTrack_.add(row, row, rowHeightPx(row));
    rowTrack_.finish();
    colTrack_.reset(kMaxCols, widthToPixels(kDefaultColWidth));
    // All columns of a range share one width and hidden flag, so its first column stands for them
    // all.
    for (const auto& [first, range] : cols_) colTrack_.add(first, range.last, colWidthPx(first));
    colTrack_.finish();
    tracksBuilt_ = true;
}

namespace {
// Where a picture's edge lies along one track, as Excel and libxlsxwriter find it cell by cell:
// the offset steps over whole cells from start, stopping at a 0-pixel cell or the last one; the
// size then steps on from there over every cell it passes. Positions are capped to the sheet's
// extent, so what is left over in the last cell stays within it.
void trackEnd(const auto& track, int start, int offset, int size, int* endIndex, int* endOffset) {
    // For 20-pixel cells, start 2, offset 5 and size 50: from is 45 and to is 95, so the edge lies
    // in cell 4, 15 pixels in.
    const std::int64_t extent = track.position(track.count());
    const std::int64_t from = std::min(track.position(start) + offset, extent);
    const int last = track.count() - 1;
    // firstEmptyFrom stops the offset at a 0-pixel cell, which indexAt alone would step over.
    const int first = std::min({std::max(start, track.indexAt(from)), track.firstEmptyFrom(start), last});
    const std::int64_t to = std::min(from + size, extent);
    const int end = std::min(std::max(first, track.indexAt(to)), last);
    *endIndex = end;
    *endOffset = static_cast<int>(to - track.position(end));
}
}  // namespace

Sheet::PictureEnd Sheet::anchorEndLocked(int row, int col, int offsetX, int offsetY, int width, int height) const {
    buildTracksLocked();
    PictureEnd e;
    trackEnd(colTrack_, col, offsetX, width, &e.col, &e.offsetX);
    trackEnd(rowTrack_, row, offsetY, height, &e.row, &e.offsetY);
    return e;
}

void Sheet::anchorEnd(int row, int col, int offsetX, int offsetY, int width, int height, int* rowEnd, int* colEnd,
                      int* offsetXEnd, int* offsetYEnd) const {
    PictureEnd e;
    {
        // The lock covers only the track work; the result is copied out before the caller's
        // pointers are written.
        std::lock_guard lock(anchorMutex_);
        e = anchorEndLocked(row, col, offsetX, offsetY, width, height);
    }
    if (rowEnd) *rowEnd = e.row;
    if (colEnd) *colEnd = e.col;
    if (offsetXEnd) *offsetXEnd = e.offsetX;
    if (offsetYEnd) *offsetYEnd = e.offsetY;
}

std::int64_t Sheet::spanPx(bool rows, int first, int end) const {
    std::lock_guard lock(anchorMutex_);
    buildTracksLocked();
    const PixelTrack& track = rows ? rowTrack_ : colTrack_;
    first = std::clamp(first, 0, track.count());
    // Clamped against first, so a reversed span measures 0 instead of a negative length.
    end = std::clamp(end, first, track.count());
    return track.position(end) - track.position(first);
}

Sheet::PictureEnd Sheet::pictureEnd(std::size_t index) const {
    std::lock_guard lock(anchorMutex_);
    // Fills the cache in placement order up to the index asked for, so each picture is measured
    // once until sizes change. The result is returned by value because the cache can be cleared
    // once the lock is gone.
    while (pictureEnds_.size() <= index) {
        const PlacedPicture& p = pictures_[pictureEnds_.size()];
        pictureEnds_.push_back(anchorEndLocked(p.row, p.col, p.offsetX, p.offsetY, p.width, p.height));
    }
    return pictureEnds_[index];
}

void Sheet::pictureAnchor(const PlacedPicture& picture, int* rowEnd, int* colEnd, int* offsetXEnd,
                          int* offsetYEnd) const {
    // Recognised by address: only an element of pictures_ itself has a cache slot. A copy of one
    // is measured afresh, with the same result.
    const bool placed =
        !pictures_.empty() && &picture >= pictures_.data() && &picture < pictures_.data() + pictures_.size();
    if (!placed) {
        anchorEnd(picture.row, picture.col, picture.offsetX, picture.offsetY, picture.width, picture.height, rowEnd,
                  colEnd, offsetXEnd, offsetYEnd);
        return;
    }
    const PictureEnd e = pictureEnd(static_cast<std::size_t>(&picture - pictures_.data()));
    if (rowEnd) *rowEnd = e.row;
    if (colEnd) *colEnd = e.col;
    if (offsetXEnd) *offsetXEnd = e.offsetX;
    if (offsetYEnd) *offsetYEnd = e.offsetY;
}

int Sheet::getPicture(int index, int* rowTop, int* colLeft, int* rowBottom, int* colRight, int* width, int* height,
                      int* offsetX, int* offsetY) const {
    if (index < 0 || index >= pictureSize()) return -1;
    const PlacedPicture& p = pictures_[static_cast<std::size_t>(index)];
    if (rowTop) *rowTop = p.row;
    if (colLeft) *colLeft = p.col;
    if (width) *width = p.width;
    if (height) *height = p.height;
    if (offsetX) *offsetX = p.offsetX;
    if (offsetY) *offsetY = p.offsetY;
    // The end is worked out only when asked for, which spares other callers the tracks.
    if (rowBottom || colRight) {
        const PictureEnd e = pictureEnd(static_cast<std::size_t>(index));
        if (rowBottom) *rowBottom = e.row;
        if (colRight) *colRight = e.col;
    }
    return p.pictureId;
}

}  // namespace xl

namespace xl {

// ---- readers ----

void ReaderAccess::setMergesWithinUsedRange(Book& book, Sheet& sheet, const std::vector<MergeRange>& merges) {
    // The used range: the box around the cells, the rows of their own height and the pictures.
    int rowFirst = kMaxRows, rowLast = -1, colFirst = kMaxCols, colLast = -1;
    auto cover = [&](int row1, int row2, int col1, int col2) {
        rowFirst = std::min(rowFirst, row1);
        rowLast = std::max(rowLast, row2);
        colFirst = std::min(colFirst, col1);
        colLast = std::max(colLast, col2);
    };
    // lastRow and lastCol are one past the end, while the box is inclusive.
    if (!sheet.cellRows_.empty()) cover(sheet.firstRow(), sheet.lastRow() - 1, sheet.firstCol(), sheet.lastCol() - 1);
    for (const PlacedPicture& p : sheet.pictures_) {
        int rowEnd = p.row, colEnd = p.col;
        sheet.pictureAnchor(p, &rowEnd, &colEnd, nullptr, nullptr);
        cover(p.row, std::max(p.row, rowEnd), p.col, std::max(p.col, colEnd));
    }
    // Row heights widen the box only downwards or upwards, so they need columns from cells or
    // pictures first. With neither, the box stays empty and every merge is dropped.
    if (colLast >= 0) {
        for (const auto& [row, info] : sheet.rows_) cover(row, row, colFirst, colLast);
    }
    // setMerge overwrites the book's error when it refuses an overlap, so the present text is kept
    // for the end.
    const std::string error = book.errorMessage();
    auto cellName = [](int row, int col) {
        std::string letters;
        // Column letters have no zero digit, hence the c - 1: column index 27 starts as 28, gives
        // B, then 1 gives A, so AB.
        for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
        return letters + std::to_string(row + 1);
    };
    for (MergeRange m : merges) {
        if (m.rowFirst > m.rowLast || m.colFirst > m.colLast) continue;  // damaged: dropped
        const std::string given = cellName(m.rowFirst, m.colFirst) + ":" + cellName(m.rowLast, m.colLast);
        // With a used range of A1:D10, a merge A1:Z1 becomes A1:D1, while F1:G2 ends up with its
        // first column after its last and is dropped below.
        const MergeRange clipped{std::max(m.rowFirst, rowFirst), std::min(m.rowLast, rowLast),
                                 std::max(m.colFirst, colFirst), std::min(m.colLast, colLast)};
        if (clipped.rowFirst > clipped.rowLast || clipped.colFirst > clipped.colLast) {
            book.addWarning("sheet \"" + sheet.name_ + "\": merge " + given + " lies outside the used range and was dropped");
            continue;
        }
        if (clipped.rowFirst != m.rowFirst || clipped.rowLast != m.rowLast || clipped.colFirst != m.colFirst ||
            clipped.colLast != m.colLast) {
            book.addWarning("sheet \"" + sheet.name_ + "\": merge " + given + " was clipped to the used range (" +
                            cellName(clipped.rowFirst, clipped.colFirst) + ":" +
                            cellName(clipped.rowLast, clipped.colLast) + ")");
        }
        sheet.setMerge(clipped.rowFirst, clipped.rowLast, clipped.colFirst, clipped.colLast);  // an overlap is dropped
    }
    book.setError(error);  // a dropped overlapping merge is no failure of the load
}

}  // namespace xl
