/*
 * Turns project paths, numbers and sketch pictures into content for cells, and lists the component
 * records of a processor. Number texts end in decimalText, which r3Text feeds with a value already
 * rounded, while metresToMm relies on roundHalfAway. The picture code settles the size before it
 * hands bytes to the book, so a picture turned down by that check leaves nothing but a blank cell
 * text.
 */
#include "varkon/VarkonWorkbook.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "foundation/NumberHelpers.h"
#include "foundation/OpenProjectPath.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "xl/Book.h"

namespace zel {

namespace {
constexpr double kMaxRowHeight = 409.0;
// Larger pictures than this many pixels on a side are not placed: nothing sensible fits a cell.
constexpr double kMaxPicturePixels = 100000.0;
}  // namespace

std::string varkonProjectName(const std::string& projectPath)
{
    if (projectPath.empty())
        return "VAZozoruz";
    // Paths of other systems may carry backslashes.
    std::string path = projectPath;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::string stem = std::filesystem::path(path).stem().string();
    return stem.empty() ? "VAZozoruz" : stem;
}

std::string varkonProjectName()
{
    return varkonProjectName(OpenProjectPath::get());
}

std::string decimalText(double value, int decimals)
{
    // The largest double has 309 digits before the point, so 400 characters leave room for nearly
    // 90 decimals; a longer result makes to_chars report an error and the text becomes "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string r3Text(float value)
{
    return decimalText(double(roundToDecimals(value, 3)), 3);
}

int64_t roundHalfAway(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9007199254740992.0)
        return 0;
    // Negative values are mirrored first: -2.5 becomes floor(2.5 + 0.5) = 3 and returns as -3,
    // where a plain floor(value + 0.5) would give -2.
    return int64_t(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

int64_t metresToMm(float metres)
{
    const float mm = metres * 1000.0f;
    return roundHalfAway(double(mm));
}

bool placeCellPicture(xl::Book& book, xl::Sheet& sheet, int row, int col, const std::string& png, float width,
                      float height, double heightDelta, double minHeight, xl::Format* blankFormat)
{
    const bool usable = !png.empty() && std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
    const int w = sheet.colWidthPx(col);
    // A column 101 pixels wide and a picture of 200 by 100 give h = 50.5; the picture is then
    // placed at 100 by 49 pixels, and with a heightDelta of 0.5 and a small minHeight the row gets
    // 50.
    const float h = usable ? float(w) * height / width : 0.0f;
    // The picture's size is checked before the book takes its bytes, so that a picture that is
    // not placed is not stored either.
    const bool fits = usable && std::isfinite(h) && h <= kMaxPicturePixels && w >= 2 && int(h - 1.0f) >= 1;
    const int id = fits && png.size() <= 0xFFFFFFFFu ? book.addPicture2(png.data(), unsigned(png.size())) : -1;
    if (id < 0) {
        sheet.writeStr(row, col, " ", blankFormat);
        return false;
    }
    const double rowHeight = std::max(double(h) - heightDelta, minHeight);
    if (rowHeight > 0)
        sheet.setRow(row, std::min(rowHeight, kMaxRowHeight));
    sheet.writeStr(row, col, " ", blankFormat);
    const int ph = int(h - 1.0f);
    return sheet.setPicture2(row, col, id, w - 1, ph, 1, 1, xl::POSITION_ONLY_MOVE);
}

std::vector<SheetComponentRecord> componentRecords(const ParmTabSearchProssor& processor)
{
    std::vector<SheetComponentRecord> out;
    int32_t index = 0;
    for (const DwgDraw_SingleSubPlate* sheet : processor.sheets) {
        if (sheet && sheet->result) {
            const TabPhaseResoult& r = *sheet->result;
            if (r.plate)
                out.push_back({sheet, r.plate.get(), index});
            for (const auto& more : r.morePlates)
                if (more)
                    out.push_back({sheet, more.get(), index});
        }
        // Empty entries are counted too, so that sheetIndex stays the position in
        // processor.sheets.
        ++index;
    }
    return out;
}

}  // namespace zel
