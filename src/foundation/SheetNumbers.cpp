/*
 * Turns computed figures into workbook cells that hold real numbers while showing a fixed count of
 * decimals. The writers first settle the value, by rounding or by a round trip through text, and
 * replace NaN and infinity by 0. They then ask decimalFormat for a number format derived from the
 * caller's format and hand both to the sheet. Formula cells also carry the value the program
 * computed, and cellName supplies the A1 references their text needs.
 */
#include "foundation/SheetNumbers.h"

#include <charconv>
#include <cmath>
#include <string>

#include "foundation/NumberHelpers.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

double decimalNumber(float value, int decimals)
{
    // Widening a float exposes its binary error: 0.1f becomes 0.10000000149. With 3 decimals,
    // scaling gives 100.0000015, rounding 100 and dividing 0.1, the double nearest to the decimal
    // shown.
    const double scale = powerOfTen(decimals);
    const double v = std::round(double(roundToDecimals(value, decimals)) * scale) / scale;
    return std::isfinite(v) ? v : 0.0;
}

xl::Format* decimalFormat(xl::Sheet& sheet, xl::Format* base, int decimals)
{
    xl::Book* book = sheet.book();
    if (!book)
        return base;
    // The texts of the usual decimals are made once.
    static const std::string kTexts[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};
    if (decimals >= 0 && size_t(decimals) < std::size(kTexts))
        return book->numberFormat(base, kTexts[size_t(decimals)]);
    // Reached for seven or more decimals, whose text is built on the spot, and for negative
    // counts, which fall back to "0".
    return book->numberFormat(base, decimals > 0 ? "0." + std::string(size_t(decimals), '0') : std::string("0"));
}

void writeDecimalCell(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format)
{
    sheet.writeNum(row, col, decimalNumber(value, decimals), decimalFormat(sheet, format, decimals));
}

void writeFixedCell(xl::Sheet& sheet, int row, int col, double value, int decimals, xl::Format* format)
{
    // The largest double has 309 digits before the point, so sign, point and up to 89 decimals
    // fit. A longer text makes to_chars fail and leaves shown at 0.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    double shown = 0;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, shown);
    sheet.writeNum(row, col, std::isfinite(shown) ? shown : 0.0, decimalFormat(sheet, format, decimals));
}

void writeShownDecimals(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format)
{
    // Rounded as the text was, then again in double precision, so that the stored number is the
    // decimal shown and not its nearest float.
    sheet.writeNum(row, col, decimalNumber(value, decimals), decimalFormat(sheet, format, 3));
}

void writeShownWhole(xl::Sheet& sheet, int row, int col, float value, xl::Format* format)
{
    // The two roundings are not the same as one: 2.496 first becomes 2.50 and then 3, while
    // rounding it directly would give 2.
    const double v = std::round(double(roundToDecimals(value, 2)));
    sheet.writeNum(row, col, std::isfinite(v) ? v : 0.0, decimalFormat(sheet, format, 0));
}

bool writeWholeCell(xl::Sheet& sheet, int row, int col, double value, xl::Format* format)
{
    return sheet.writeNum(row, col, std::isfinite(value) ? value : 0.0, decimalFormat(sheet, format, 0));
}

bool writeRoundedCell(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format)
{
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(double(value) * scale) / scale;
    // Negative zero compares equal to 0.0, so -0.0004 at three decimals, which rounds to -0.0, is
    // also replaced by plain zero.
    if (!std::isfinite(rounded) || rounded == 0.0)
        rounded = 0.0;  // no "-0.000"
    return sheet.writeNum(row, col, rounded, decimalFormat(sheet, format, decimals));
}

void writeDecimalFormula(xl::Sheet& sheet, int row, int col, const std::string& formula, double value, int decimals,
                         xl::Format* format)
{
    sheet.writeFormula(row, col, formula, std::isfinite(value) ? value : 0.0, decimalFormat(sheet, format, decimals));
}

bool writeStatisticsOverviewFigures(xl::Sheet& sheet, int row, double volume, double bars, double tonnes, int count,
                                    xl::Format* format)
{
    xl::Format* three = decimalFormat(sheet, format, 3);
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const std::string n = cellName(row, 9);
    // The && chain stops at the first refused cell, so the cells after it, totals included, are
    // not written.
    bool written = sheet.writeNum(row, 5, finite(volume), three) && sheet.writeNum(row, 7, finite(bars), three) &&
                   sheet.writeNum(row, 8, finite(tonnes), three) && sheet.writeNum(row, 9, count, format);
    const struct {
        int col, of;
        double value;
    } totals[] = {{10, 7, bars}, {11, 5, volume}, {12, 8, tonnes}};
    // With row 3 the formulas are H4*J4, F4*J4 and I4*J4; the stored values repeat the same
    // products.
    for (const auto& t : totals)
        written = written && sheet.writeFormula(row, t.col, cellName(row, t.of) + "*" + n,
                                                finite(t.value) * double(count), three);
    return written;
}

std::string cellName(int row, int col)
{
    std::string letters;
    // Letters count from 1 without a zero digit, hence the c - 1: column 25 gives "Z", and column
    // 26 gives "A" twice, "AA".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

}  // namespace zel
