// The baseline of the workbook benchmarks: a book's cells, formats, merges, widths, heights and
// pictures written with libxlsxwriter directly, so both sides of a comparison write the same
// content. Durable: the file is flushed to the disk afterwards, as the program's safe save does.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <map>
#include <string>

#include "xl/Book.h"
#include "xl/Palette.h"

namespace benchxl {

// Copies the book into a new workbook at path: the formats first, since columns and cells refer to
// them, then each sheet with its columns, rows, merges, cells and pictures. The library's objects
// belong to the workbook until workbook_close writes the file and frees them, whether or not that
// succeeds. The result is true once the file is closed and, with durable set, also synced.
inline bool writeDirect(const xl::Book& book, const std::string& path, bool durable = false)
{
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb)
        return false;
    std::map<const xl::Format*, lxw_format*> formats;
    for (int i = 0; i < book.formatSize(); ++i) {
        const xl::Format* f = book.format(i);
        lxw_format* lf = workbook_add_format(wb);
        // Every horizontal alignment other than left is written as centred.
        format_set_align(lf, f->alignH() == xl::ALIGNH_LEFT ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER);
        if (f->alignV() == xl::ALIGNV_CENTER)
            format_set_align(lf, LXW_ALIGN_VERTICAL_CENTER);
        if (f->wrap())
            format_set_text_wrap(lf);
        // The left border stands for the whole frame: if it is thin, all four sides are drawn
        // thin.
        if (f->borderLeft() == xl::BORDERSTYLE_THIN)
            format_set_border(lf, LXW_BORDER_THIN);
        if (f->fillPattern() == xl::FILLPATTERN_SOLID) {
            format_set_pattern(lf, LXW_PATTERN_SOLID);
            format_set_fg_color(lf, lxw_color_t(xl::paletteRgb(f->patternForegroundColor())));
        }
        if (f->font()) {
            if (f->font()->bold())
                format_set_bold(lf);
            // Only colour indices 8 to 63 are looked up in the palette; any other leaves the font
            // at the library's default colour.
            if (f->font()->color() >= 8 && f->font()->color() < 64)
                format_set_font_color(lf, lxw_color_t(xl::paletteRgb(f->font()->color())));
        }
        formats[f] = lf;
    }
    // A null format, or one the book did not list, comes out as null, which the library takes as
    // its default format.
    auto fmt = [&](const xl::Format* f) { return f ? formats[f] : nullptr; };
    for (const auto& sp : book.sheets()) {
        const xl::Sheet& s = *sp;
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name());
        for (const auto& [first, range] : s.colRanges())
            worksheet_set_column(ws, lxw_col_t(first), lxw_col_t(range.last), range.width, fmt(range.format));
        for (const auto& [row, info] : s.rowInfos())
            worksheet_set_row(ws, lxw_row_t(row), info.height, nullptr);
        // Merges go before the cells, because merging writes the range's cells itself and would
        // otherwise replace their content. The book gives both rows and then both columns, while
        // the library wants one corner after the other.
        for (int i = 0; i < s.mergeSize(); ++i) {
            int r1, r2, c1, c2;
            s.merge(i, &r1, &r2, &c1, &c2);
            worksheet_merge_range(ws, lxw_row_t(r1), lxw_col_t(c1), lxw_row_t(r2), lxw_col_t(c2), "", nullptr);
        }
        for (const auto& [row, cells] : s.rowsOfCells())
            for (const xl::Cell& c : cells.cells) {
                if (c.type == xl::CELLTYPE_NUMBER)
                    worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(c.col), c.num, fmt(c.format));
                else if (c.type == xl::CELLTYPE_STRING)
                    worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c.col), c.str.c_str(), fmt(c.format));
                else if (c.type == xl::CELLTYPE_BLANK)  // formatted empty cells are cells of the book too
                    worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(c.col), fmt(c.format));
            }
        for (const xl::PlacedPicture& p : s.placedPictures()) {
            const xl::Picture* pic = book.picture(p.pictureId);
            lxw_image_options opt{};
            opt.x_offset = p.offsetX;
            opt.y_offset = p.offsetY;
            // The library takes a scale, not a size: a picture 240 wide placed at 120 gets 0.5.
            // The cast keeps the fraction.
            opt.x_scale = double(p.width) / pic->width;
            opt.y_scale = double(p.height) / pic->height;
            opt.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
            worksheet_insert_image_buffer_opt(ws, lxw_row_t(p.row), lxw_col_t(p.col),
                                              reinterpret_cast<const unsigned char*>(pic->bytes.data()),
                                              pic->bytes.size(), &opt);
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        return false;
    if (!durable)
        return true;
    // The library has closed its own handle by now, so the finished file is opened again just to
    // sync it. A failed open or sync returns false although the file was written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

}  // namespace benchxl
