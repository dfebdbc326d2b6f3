// What the file readers may do to a sheet beyond the public operations (private to xl).
#pragma once

#include <cstdint>
#include <vector>

#include "xl/Sheet.h"

namespace xl {

struct ReaderAccess {
    // A boolean or error cell, which callers cannot write but files may hold.
    static void setFlagCell(Sheet& sheet, int row, int col, CellType type, double value, Format* format) {
        if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols) return;
        Cell* c = sheet.cellAt(row, col, true);
        c->type = type;
        c->num = value;
        c->str.clear();
        c->format = format;
    }
    // The merges a file gives, set once the sheet's cells, row heights and pictures are read. A
    // merge reaching past the used range (the box around those) is clipped to it, one wholly
    // outside is dropped, each with a note in the book's warnings: libxlsxwriter writes every
    // cell a merge covers, so a merge over the whole sheet would never finish saving.
    static void setMergesWithinUsedRange(Book& book, Sheet& sheet, const std::vector<MergeRange>& merges);
    // Pixels of the rows (or columns) first to end - 1 as the sheet's sizes stand.
    static std::int64_t spanPx(const Sheet& sheet, bool rows, int first, int end) {
        return sheet.spanPx(rows, first, end);
    }
    // Heights of rows the file gives none (.xls books say so per sheet).
    static void setDefaultRowHeight(Sheet& sheet, double points) {
        if (!(points > 0 && points <= 409)) return;
        sheet.defaultRowHeight_ = points;
        sheet.sizesChanged();
    }
};

}  // namespace xl
