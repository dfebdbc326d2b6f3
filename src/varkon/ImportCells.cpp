#include "varkon/ImportCells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>

#include "foundation/LogBase.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// Whether the text holds a space, a tab or (unless kept) a line feed.
bool hasBlank(std::string_view text, bool keepLineFeeds)
{
    for (const char c : text)
        if (c == ' ' || c == '\t' || (c == '\n' && !keepLineFeeds))
            return true;
    return false;
}

}  // namespace

std::string cleanText(std::string_view text, bool keepLineFeeds)
{
    if (!hasBlank(text, keepLineFeeds))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || (c == '\n' && !keepLineFeeds))
            continue;
        out.push_back(c);
    }
    return out;
}

std::string_view cleanedView(std::string_view text, std::string& buffer)
{
    if (!hasBlank(text, false))
        return text;
    buffer.clear();
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            buffer.push_back(c);
    return buffer;
}

WordSet::WordSet(std::span<const std::string_view> words) : words_(words.begin(), words.end())
{
    std::array<uint16_t, 256> counts{};
    for (size_t i = 0; i < words_.size() && i < 32; ++i) {
        if (words_[i].empty())
            emptyWords_ |= 1u << i;
        else
            ++counts[(unsigned char)words_[i][0]];
    }
    for (size_t b = 0; b < 256; ++b)
        firstByteStart_[b + 1] = uint16_t(firstByteStart_[b] + counts[b]);
    byFirstByte_.resize(firstByteStart_[256]);
    std::array<uint16_t, 256> filled{};
    for (size_t i = 0; i < words_.size() && i < 32; ++i)
        if (!words_[i].empty()) {
            const unsigned char b = (unsigned char)words_[i][0];
            byFirstByte_[size_t(firstByteStart_[b] + filled[b]++)] = uint8_t(i);
        }
}

uint32_t WordSet::in(std::string_view text) const
{
    uint32_t found = emptyWords_;
    const size_t n = text.size();
    for (size_t at = 0; at < n; ++at) {
        const unsigned char b = (unsigned char)text[at];
        for (size_t k = firstByteStart_[b]; k < firstByteStart_[b + 1]; ++k) {
            const std::string_view w = words_[byFirstByte_[k]];
            // The second byte first: most candidates part there.
            if (w.size() <= n - at && (w.size() < 2 || text[at + 1] == w[1]) &&
                std::memcmp(text.data() + at, w.data(), w.size()) == 0)
                found |= 1u << byFirstByte_[k];
        }
    }
    return found;
}

bool isAsciiText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

bool isNumberText(std::string_view text)
{
    if (text.empty())
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
    });
}

std::optional<double> leadingNumber(std::string_view text)
{
    size_t start = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        start = 1;
    }
    // Digits, one point, digits: the longest prefix strtod would take without an exponent.
    size_t i = start;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return std::nullopt;
    // A number of up to 19 digits below 2^53 with at most 22 after the point: one division of two
    // exact doubles gives the nearest double, as from_chars does.
    static constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (i - start <= 20) {
        uint64_t whole = 0;
        int count = 0, after = 0;
        bool inFraction = false;
        for (size_t k = start; k < i; ++k) {
            if (text[k] == '.') {
                inFraction = true;
                continue;
            }
            whole = whole * 10 + uint64_t(text[k] - '0');
            ++count;
            after += inFraction ? 1 : 0;
        }
        if (count <= 19 && whole <= (uint64_t(1) << 53) && after <= 22) {
            const double value = double(whole) / kPowersOfTen[after];
            return negative ? -value : value;
        }
    }
    double value = 0;
    const auto body = text.substr(start, i - start);
    const auto r = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<int64_t> leadingInteger(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        if (value < int64_t(1) << 40)
            value = value * 10 + (text[i] - '0');
    }
    if (!digits)
        return std::nullopt;
    return negative ? -value : value;
}

int32_t truncatedInt(double value)
{
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
        return 0;
    return int32_t(value);
}

std::vector<std::string> splitNumberCell(const std::string& text)
{
    static const std::string_view separators[] = {",", "\xE3\x80\x81", "\xEF\xBC\x8C", "\n"};  // , 、 ，
    std::vector<std::string> pieces;
    // A text without a byte that starts a separator is one piece.
    const auto startsSeparator = [](char c) { return c == ',' || c == '\n' || c == '\xE3' || c == '\xEF'; };
    if (std::none_of(text.begin(), text.end(), startsSeparator)) {
        if (!text.empty())
            pieces.push_back(text);
        return pieces;
    }
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        size_t sepLength = 0;
        for (std::string_view s : separators)
            if (text.compare(i, s.size(), s) == 0) {
                sepLength = s.size();
                break;
            }
        if (sepLength > 0) {
            pieces.push_back(current);
            current.clear();
            i += sepLength;
            continue;
        }
        current.push_back(text[i]);
        ++i;
        if (i == text.size())
            pieces.push_back(current);
    }
    return pieces;
}

SheetPositions sheetPositions(const xl::Sheet& sheet)
{
    // Picture anchors in row-major order, merged into the rows of stored cells. The columns of
    // all rows go into one list; each row views its part of it.
    std::vector<std::pair<int, int>> anchors;
    anchors.reserve(sheet.placedPictures().size());
    for (const xl::PlacedPicture& p : sheet.placedPictures())
        anchors.emplace_back(p.row, p.col);
    std::sort(anchors.begin(), anchors.end());
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());

    SheetPositions out;
    std::vector<size_t> starts;
    // One walk over the rows: the column list grows as it goes (a pass to count the cells first
    // costs more than the growth, the rows being nodes apart in memory).
    out.allCols.reserve(sheet.rowsOfCells().size() * 4 + anchors.size());
    out.rows.reserve(sheet.rowsOfCells().size() + anchors.size());
    starts.reserve(out.rows.capacity() + 1);
    auto anchor = anchors.begin();
    auto beginRow = [&](int row, const std::vector<xl::Cell>* cells) {
        RowPositions r;
        r.row = row;
        r.cells = cells;
        out.rows.push_back(r);
        starts.push_back(out.allCols.size());
    };
    auto addAnchorRowsBefore = [&](int row) {
        while (anchor != anchors.end() && anchor->first < row) {
            beginRow(anchor->first, nullptr);
            for (const int r = anchor->first; anchor != anchors.end() && anchor->first == r; ++anchor)
                out.allCols.push_back(anchor->second);
        }
    };
    for (const auto& [row, cells] : sheet.rowsOfCells()) {
        if (cells.cells.empty())
            continue;
        addAnchorRowsBefore(row);
        beginRow(row, &cells.cells);
        const size_t first = out.allCols.size();
        for (const xl::Cell& cell : cells.cells)
            out.allCols.push_back(cell.col);
        bool extra = false;
        for (; anchor != anchors.end() && anchor->first == row; ++anchor) {
            out.allCols.push_back(anchor->second);
            extra = true;
        }
        if (extra) {
            const auto begin = out.allCols.begin() + std::ptrdiff_t(first);
            std::sort(begin, out.allCols.end());
            out.allCols.erase(std::unique(begin, out.allCols.end()), out.allCols.end());
        }
    }
    addAnchorRowsBefore(xl::kMaxRows + 1);
    starts.push_back(out.allCols.size());
    for (size_t i = 0; i < out.rows.size(); ++i)
        out.rows[i].cols = std::span<const int>(out.allCols.data() + starts[i], starts[i + 1] - starts[i]);
    return out;
}

std::vector<int> joinedColumns(std::span<const int> columns, const std::vector<int>& more)
{
    std::vector<int> out;
    out.reserve(columns.size() + more.size());
    std::set_union(columns.begin(), columns.end(), more.begin(), more.end(), std::back_inserter(out));
    return out;
}

SketchAnchors::SketchAnchors(const xl::Sheet& sheet)
{
    anchors_.reserve(size_t(sheet.pictureSize()));
    for (int i = 0; i < sheet.pictureSize(); ++i) {
        // The top-left cell and the size only: where a picture ends is not asked for.
        int top = 0, left = 0, w = 0, h = 0;
        const int index = sheet.getPicture(i, &top, &left, nullptr, nullptr, &w, &h, nullptr, nullptr);
        if (index >= 0)
            anchors_.push_back(Anchor{top, left, i, PlacedSketch{index, w, h}});
    }
    const auto byCell = [](const Anchor& a, const Anchor& b) {
        return std::tie(a.row, a.col, b.order) < std::tie(b.row, b.col, a.order);
    };
    // Pictures are mostly placed row by row, one a cell: then they are in order already.
    if (!std::is_sorted(anchors_.begin(), anchors_.end(), byCell))
        std::sort(anchors_.begin(), anchors_.end(), byCell);
}

const PlacedSketch* SketchAnchors::at(int row, int col) const
{
    const auto pos = std::lower_bound(anchors_.begin(), anchors_.end(), std::make_pair(row, col),
                                      [](const Anchor& a, const std::pair<int, int>& cell) {
                                          return std::tie(a.row, a.col) < std::tie(cell.first, cell.second);
                                      });
    return pos != anchors_.end() && pos->row == row && pos->col == col ? &pos->sketch : nullptr;
}

const PlacedSketch* SketchAnchors::atFrom(size_t& place, int row, int col) const
{
    auto before = [row, col](const Anchor& a) { return a.row < row || (a.row == row && a.col < col); };
    const size_t n = anchors_.size();
    size_t low = std::min(place, n);
    if (low > 0 && !before(anchors_[low - 1]))
        low = 0;
    // Steps doubling from the place, then a binary search in the last step.
    size_t high = low;
    for (size_t step = 1; high < n && before(anchors_[high]); step *= 2) {
        low = high + 1;
        high = std::min(n, high + step);
    }
    const auto pos = std::partition_point(anchors_.begin() + std::ptrdiff_t(low),
                                          anchors_.begin() + std::ptrdiff_t(high), before);
    place = size_t(pos - anchors_.begin());
    return pos != anchors_.end() && pos->row == row && pos->col == col ? &pos->sketch : nullptr;
}

const std::string* bookPictureBytes(const xl::Book& book, int index)
{
    const xl::Picture* p = index >= 0 ? book.picture(index) : nullptr;
    if (!p || p->bytes.empty() || p->bytes.size() > kMaxImportPictureBytes)
        return nullptr;
    return &p->bytes;
}

std::optional<std::string> cellText(const xl::Sheet& sheet, int row, int col)
{
    if (sheet.cellType(row, col) != xl::CELLTYPE_STRING)
        return std::nullopt;
    const char* text = sheet.readStr(row, col);
    if (!text) {
        (void)sheet.book()->errorMessage();
        return std::nullopt;
    }
    return std::string(text);
}

bool isNumberCell(const xl::Sheet& sheet, int row, int col)
{
    return sheet.cellType(row, col) == xl::CELLTYPE_NUMBER;
}

const xl::Cell* cellIn(const std::vector<xl::Cell>* cells, int col)
{
    if (!cells)
        return nullptr;
    const auto pos = std::lower_bound(cells->begin(), cells->end(), col,
                                      [](const xl::Cell& c, int v) { return c.col < v; });
    return pos != cells->end() && pos->col == col ? &*pos : nullptr;
}

std::optional<std::string> cellText(const std::vector<xl::Cell>* cells, int col)
{
    const xl::Cell* c = cellIn(cells, col);
    if (!c || c->type != xl::CELLTYPE_STRING)
        return std::nullopt;
    return c->str;
}

bool isNumberCell(const std::vector<xl::Cell>* cells, int col)
{
    const xl::Cell* c = cellIn(cells, col);
    return c && c->type == xl::CELLTYPE_NUMBER;
}

double cellNumber(const std::vector<xl::Cell>* cells, int col)
{
    const xl::Cell* c = cellIn(cells, col);
    return c && c->type == xl::CELLTYPE_NUMBER ? c->num : 0.0;
}

void BookRelease::operator()(xl::Book* book) const
{
    if (book)
        book->release();
}

namespace {

// The user's words for what the workbook reader reported.
std::string bookFailureReason(const std::string& error)
{
    const auto startsWith = [&](const char* prefix) { return error.rfind(prefix, 0) == 0; };
    if (startsWith("can't open file") || startsWith("can't read file")) {
        const size_t colon = error.find(": ");
        return colon == std::string::npos ? std::string("无法打开文件") : "无法打开文件（" + error.substr(colon + 2) + "）";
    }
    if (error == "unknown file format")
        return "不是Excel工作簿（.xlsx 或 .xls）";
    if (error == "encrypted workbooks cannot be read")
        return "工作簿已加密，无法读取";
    if (startsWith("only BIFF8"))
        return "只能读取Excel 97及以后版本的工作簿";
    return "工作簿已损坏（" + error + "）";
}

std::string fileNameOf(const std::string& path)
{
    const std::u8string name = std::filesystem::u8path(path).filename().u8string();
    return name.empty() ? path : std::string(name.begin(), name.end());
}

}  // namespace

BookPtr loadImportBook(const std::string& path, std::string* why)
{
    // The form is read from the bytes: a book of either kind loads either form.
    BookPtr book(xl::xlCreateXMLBookA());
    if (!book) {
        if (why)
            *why = "内存不足";
        return nullptr;
    }
    if (!book->load(path)) {
        if (why)
            *why = bookFailureReason(book->errorMessage());
        return nullptr;
    }
    book->setLocale("UTF-8");
    return book;
}

BookPtr loadImportBookOrSay(const std::string& path)
{
    std::string why;
    BookPtr book = loadImportBook(path, &why);
    if (book && !book->getSheet(0)) {
        book.reset();
        why = "工作簿中没有工作表";
    }
    if (!book)
        consolePrint("读取Excel失败！" + fileNameOf(path) + "：" + why, kConsoleError);
    return book;
}

void sayUnknownSheetLayout(const std::string& path)
{
    consolePrint("导入失败，请检查表格样式！" + fileNameOf(path), kConsoleError);
}

std::string folderOfPath(const std::string& path)
{
    const std::filesystem::path p = std::filesystem::u8path(path);
    if (!p.has_parent_path())
        return path;
    const std::u8string folder = p.parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

namespace {

std::shared_ptr<TabPhaseResoult> deepCopy(const std::shared_ptr<TabPhaseResoult>& source)
{
    if (!source)
        return source;
    auto copy = std::make_shared<TabPhaseResoult>(*source);
    if (copy->plate)
        copy->plate = std::make_shared<PlateInfo>(*copy->plate);
    for (auto& more : copy->morePlates)
        if (more)
            more = std::make_shared<PlateInfo>(*more);
    return copy;
}

}  // namespace

void stageImport(const ParmTabSearchProssor& from, ParmTabSearchProssor& staging)
{
    staging.importedResults.clear();
    for (const auto& [key, result] : from.importedResults)
        staging.importedResults.emplace(key, deepCopy(result));
    staging.importFlags = from.importFlags;
    staging.trussCodes = from.trussCodes;
    staging.params = from.params;
}

void adoptImport(ParmTabSearchProssor& target, ParmTabSearchProssor& staging)
{
    target.resetModels();
    std::swap(target.sheets, staging.sheets);
    target.importedResults.swap(staging.importedResults);
    target.importFlags = staging.importFlags;
    target.trussCodes.swap(staging.trussCodes);
    target.params = staging.params;
}

}  // namespace zel
