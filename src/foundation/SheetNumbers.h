// Figures of the workbooks the program writes, stored as numbers that show the decimals their
// texts showed: the rounding, the number formats and the formulas of totals.
#pragma once

#include <string>

namespace xl {
class Format;
class Sheet;
}  // namespace xl

namespace zel {

// The value rounded to that many decimals (halves away from zero) as the decimal the text of the
// same rounding shows, not its nearest float; 0 for values that are no finite number.
double decimalNumber(float value, int decimals);
// The format that looks like base and shows numbers with that many decimals ("0.000"); base when
// the sheet has no book.
xl::Format* decimalFormat(xl::Sheet& sheet, xl::Format* base, int decimals);
// The figure the "%.3f" text of the value rounded to three (or that many) decimals showed, stored
// as a number shown with those decimals.
void writeDecimalCell(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format);
inline void writeR3Cell(xl::Sheet& sheet, int row, int col, float value, xl::Format* format)
{
    writeDecimalCell(sheet, row, col, value, 3, format);
}
// The decimal printf's "%.Nf" (N = decimals) shows for the value, whatever the locale, stored as
// a number shown with those decimals.
void writeFixedCell(xl::Sheet& sheet, int row, int col, double value, int decimals, xl::Format* format);
// The value rounded to that many decimals, stored as a number shown with three decimals (as
// "%.3f" of the rounded value showed it).
void writeShownDecimals(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format);
// The value rounded to two decimals and then to a whole number, stored as a number.
void writeShownWhole(xl::Sheet& sheet, int row, int col, float value, xl::Format* format);
// A whole number (millimetres, counts) stored as a number shown without decimals; 0 for a value
// that is no finite number. False when the cell is refused.
bool writeWholeCell(xl::Sheet& sheet, int row, int col, double value, xl::Format* format);
// The value rounded to that many decimals in double precision, halves away from zero (as the
// beam tables' texts round), stored as a number shown with those decimals. False when refused.
bool writeRoundedCell(xl::Sheet& sheet, int row, int col, float value, int decimals, xl::Format* format);
// A formula cell ("J4*K4", without "=") holding value (what the program computed) in the format
// of that many decimals.
void writeDecimalFormula(xl::Sheet& sheet, int row, int col, const std::string& formula, double value, int decimals,
                         xl::Format* format);
// Columns 5 to 12 of a row of the component statistics overview but the grade in column 6: one
// member's volume (m3), bar weight (kg) and weight (t), already rounded to three decimals, shown
// with three decimals; the count in column 9; and the totals of bar weight, volume and weight in
// columns 10 to 12 as formulas of the count times the member's values. False when a cell is
// refused.
bool writeStatisticsOverviewFigures(xl::Sheet& sheet, int row, double volume, double bars, double tonnes, int count,
                                    xl::Format* format);
// The A1 name of a 0-based cell ("K4" for row 3, column 10).
std::string cellName(int row, int col);

}  // namespace zel
