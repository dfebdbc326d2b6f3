// What the component-list imports share: text cleaning and number texts, a walk over the cells a
// sheet really holds (stored cells and picture anchors, row by row), the pictures of a book and
// where a sheet places them, and opening a workbook by its content.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace xl {
class Book;
class Sheet;
struct Cell;
}  // namespace xl

namespace zel {

class ParmTabSearchProssor;
struct ComponentImportTable;

// Largest picture an import takes into a bar record; larger ones are left out.
inline constexpr size_t kMaxImportPictureBytes = 16u << 20;
// The user setting that keeps the folder the last component-list workbook was chosen from.
inline constexpr const char* kImportPathSetting = "PathProcessIdentifyExcel";

// Removes spaces, tabs and (unless kept) line feeds.
std::string cleanText(std::string_view text, bool keepLineFeeds = false);
// What cleanText gives, without a copy: the text itself when it holds no space, tab or line feed,
// otherwise the cleaned text made in buffer (valid while both stay).
std::string_view cleanedView(std::string_view text, std::string& buffer);
// Whether both texts hold the same bytes. Short texts, the most of a sheet's, are compared by
// two loads of each that overlap, without a call.
inline bool sameText(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    if (n >= 8 && n <= 16)
        return load(a.data(), uint64_t()) == load(b.data(), uint64_t()) &&
               load(a.data() + n - 8, uint64_t()) == load(b.data() + n - 8, uint64_t());
    if (n >= 4 && n < 8)
        return load(a.data(), uint32_t()) == load(b.data(), uint32_t()) &&
               load(a.data() + n - 4, uint32_t()) == load(b.data() + n - 4, uint32_t());
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    return std::memcmp(a.data(), b.data(), n) == 0;
}
// The last few texts read in a column, each with what was made of it: a column mostly holds a
// few texts row after row. The texts are views (of a sheet's cells) that stay valid.
template <class Facts, size_t N = 4>
class ColumnTexts {
public:
    // What was kept for a text of the same bytes; null when it is not among the last ones.
    const Facts* find(std::string_view text) const
    {
        for (size_t i = 0; i < count_; ++i)
            if (sameText(texts_[i], text))
                return &facts_[i];
        return nullptr;
    }
    // Keeps the text in place of the oldest one; its facts are then to be filled.
    Facts& keep(std::string_view text)
    {
        const size_t i = next_;
        next_ = (next_ + 1) % N;
        count_ = count_ > i ? count_ : i + 1;
        texts_[i] = text;
        return facts_[i];
    }

private:
    std::array<std::string_view, N> texts_{};
    std::array<Facts, N> facts_{};
    size_t count_ = 0, next_ = 0;
};
// Non-empty and made only of the characters of "0123456789.+-".
bool isNumberText(std::string_view text);
// The longest leading decimal number of the text, as strtod reads it (no exponent); none when
// the text starts with no number.
std::optional<double> leadingNumber(std::string_view text);
// The leading whole number (optional sign, decimal digits), as atoi reads it; none without digits.
std::optional<int64_t> leadingInteger(std::string_view text);
// A real truncated toward zero into 32 bits (0 for values that are no number or out of range).
int32_t truncatedInt(double value);
// Texts split at ",", "、", "，" and line feeds: a separator ends a piece even when it is empty, a
// trailing separator adds none; an empty text gives no piece.
std::vector<std::string> splitNumberCell(const std::string& text);
// True when every byte of the text is ASCII (no Chinese word can be in it).
bool isAsciiText(std::string_view text);
// True when the text contains the word.
inline bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }
// True when the text contains any of the words.
inline bool hasAny(std::string_view text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (has(text, w))
            return true;
    return false;
}
// The index of the first of the table's first count names whose UTF-8 text equals the text; -1
// when none does.
template <class Table>
int32_t indexIn(const Table& table, std::string_view text, size_t count = std::tuple_size_v<Table>)
{
    for (size_t i = 0; i < count && i < std::tuple_size_v<Table>; ++i)
        if (table[i].asUTF8() == text)
            return int32_t(i);
    return -1;
}

// Which words of a fixed list of up to 32 a text contains, found in one pass over the text: bit i
// of the result is set when has(text, words[i]); words after the 32nd are not looked for. The
// words are kept as views (of literals).
class WordSet {
public:
    WordSet(std::initializer_list<std::string_view> words) : WordSet(std::span<const std::string_view>(words)) {}
    explicit WordSet(std::span<const std::string_view> words);
    uint32_t in(std::string_view text) const;

private:
    std::vector<std::string_view> words_;
    std::vector<uint8_t> byFirstByte_;         // word indices grouped by their first byte
    std::array<uint16_t, 257> firstByteStart_{};  // each byte's group in byFirstByte_
    uint32_t emptyWords_ = 0;                  // an empty word is in every text
};

// The positions a reader visits: rows ascending, each with its columns ascending; only rows and
// columns holding a stored cell or the top-left anchor of a picture.
struct RowPositions {
    int row = 0;
    std::span<const int> cols;
    const std::vector<xl::Cell>* cells = nullptr;  // the row's stored cells, ascending; null when none
};
struct SheetPositions {
    std::vector<RowPositions> rows;
    std::vector<int> allCols;  // what the rows' cols view
};
SheetPositions sheetPositions(const xl::Sheet& sheet);
// The columns of a row of positions joined with more (the columns with a role), ascending.
std::vector<int> joinedColumns(std::span<const int> columns, const std::vector<int>& more);

// A picture a sheet places: its book picture index and size in pixels.
struct PlacedSketch {
    int bookIndex = -1;
    int width = 0, height = 0;
};
// Per top-left cell (row, column) the picture placed there; a later one wins.
class SketchAnchors {
public:
    explicit SketchAnchors(const xl::Sheet& sheet);
    // Null when no picture has that top-left cell.
    const PlacedSketch* at(int row, int col) const;
    // What at(row, col) gives, searched for from place (0 at first, then what an earlier call
    // left there for a cell before this one, which makes a walk over the cells in order cheap);
    // a place past the cell's is not trusted. Leaves the cell's place in place.
    const PlacedSketch* atFrom(size_t& place, int row, int col) const;
    size_t size() const { return anchors_.size(); }

private:
    struct Anchor {
        int row, col, order;
        PlacedSketch sketch;
    };
    std::vector<Anchor> anchors_;  // by cell, the last placed first
};
// The bytes of a book picture; null for an unknown index or one above kMaxImportPictureBytes.
const std::string* bookPictureBytes(const xl::Book& book, int index);

// The cell's text when it is a text cell the library gives; none otherwise.
std::optional<std::string> cellText(const xl::Sheet& sheet, int row, int col);
bool isNumberCell(const xl::Sheet& sheet, int row, int col);
// The same on a row's stored cells (as SheetPositions gives them), without looking the row up.
const xl::Cell* cellIn(const std::vector<xl::Cell>* cells, int col);
std::optional<std::string> cellText(const std::vector<xl::Cell>* cells, int col);
bool isNumberCell(const std::vector<xl::Cell>* cells, int col);
double cellNumber(const std::vector<xl::Cell>* cells, int col);

// Loads the workbook at path; its form comes from the bytes, not from the name. Null when it
// does not load.
struct BookRelease {
    void operator()(xl::Book* book) const;
};
using BookPtr = std::unique_ptr<xl::Book, BookRelease>;
BookPtr loadImportBook(const std::string& path, std::string* why = nullptr);
// The workbook at path with its first sheet, or null after the console line naming the file and
// why it cannot be read ("读取Excel失败！" followed by the file's name and the reason).
BookPtr loadImportBookOrSay(const std::string& path);
// The console line of a sheet whose layout is not one of the import forms, naming the file.
void sayUnknownSheetLayout(const std::string& path);

// The folder a chosen path lies in (the whole path when it has none).
std::string folderOfPath(const std::string& path);

// Imports read into a processor of their own; on success the target takes over its sheets and
// what goes with them (the target's matched models are put back first), otherwise the target
// stays as it was. stageImport copies what the readers change (component records deep).
void stageImport(const ParmTabSearchProssor& from, ParmTabSearchProssor& staging);
void adoptImport(ParmTabSearchProssor& target, ParmTabSearchProssor& staging);

// The rows of a rebar sheet read into pending components: without a table (first form) joined
// into the processor's imported results, with one (second form) committed there with their
// unique codes. 1, or -2 when a component was refused. One walk over the sheet's rows finds the
// cells, whose texts are read in place. With reuseColumnTexts, what a text gave is taken again for
// a later text of its column with the same bytes while it is among the column's last few;
// without, every text is read anew (the same records, kept to check the reuse against).
int32_t readRebarRows(ParmTabSearchProssor& processor, const xl::Book& book, const xl::Sheet& sheet,
                      ComponentImportTable* table, bool reuseColumnTexts = true);
// The same records by the reader's earlier form, kept to check it against: a copy of every
// cleaned text, over the sheet's positions (sheetPositions), the cells found by walks over the
// rows or, with lookUpEachCell, each one by a search of the sheet.
int32_t readRebarRowsByCopies(ParmTabSearchProssor& processor, const xl::Book& book, const xl::Sheet& sheet,
                              ComponentImportTable* table, bool lookUpEachCell = false);

}  // namespace zel
