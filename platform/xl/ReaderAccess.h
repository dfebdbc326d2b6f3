// What the file readers may do to a sheet beyond the public operations (private to xl).
#pragma once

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
    // Heights of rows the file gives none (.xls books say so per sheet).
    static void setDefaultRowHeight(Sheet& sheet, double points) {
        if (points > 0 && points <= 409) sheet.defaultRowHeight_ = points;
    }
};

}  // namespace xl
