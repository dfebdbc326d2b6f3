// .xlsx through libxlsxwriter: the book's formats become libxlsxwriter formats, then every sheet is
// replayed into it with its sizes, merges, cells and pictures.
#include "xl/Book.h"
#include "xl/Io.h"
#include "xl/Palette.h"

#include <xlsxwriter.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

// Repeating a placement fills libxlsxwriter's own picture record, whose layout and handling are
// those of the version checked here (worksheet_insert_image_buffer_opt of 1.1.4: the record filled
// from the options and the picture, then appended to the sheet's list and nothing else). Another
// version takes the library's path for every placement.
#if defined(LXW_VERSION_ID) && LXW_VERSION_ID == 114
#define XL_REPEATS_PICTURE_RECORDS 1
#else
#define XL_REPEATS_PICTURE_RECORDS 0
#endif

namespace xl::detail {

namespace {

lxw_format* makeFormat(lxw_workbook* wb, const Format& f) {
    lxw_format* out = workbook_add_format(wb);
    if (const Font* font = f.font()) {
        format_set_font_name(out, font->name());
        format_set_font_size(out, font->size());
        if (font->bold()) format_set_bold(out);
        if (font->italic()) format_set_italic(out);
        int rgb = paletteRgb(font->color());
        if (rgb >= 0) format_set_font_color(out, static_cast<lxw_color_t>(rgb));
    }
    switch (f.alignH()) {
        case ALIGNH_LEFT: format_set_align(out, LXW_ALIGN_LEFT); break;
        case ALIGNH_CENTER: format_set_align(out, LXW_ALIGN_CENTER); break;
        case ALIGNH_RIGHT: format_set_align(out, LXW_ALIGN_RIGHT); break;
        default: break;
    }
    switch (f.alignV()) {
        case ALIGNV_TOP: format_set_align(out, LXW_ALIGN_VERTICAL_TOP); break;
        case ALIGNV_CENTER: format_set_align(out, LXW_ALIGN_VERTICAL_CENTER); break;
        default: break;  // bottom is the default
    }
    if (f.wrap()) format_set_text_wrap(out);
    auto border = [](BorderStyle s) { return s == BORDERSTYLE_THIN ? LXW_BORDER_THIN : LXW_BORDER_NONE; };
    format_set_left(out, border(f.borderLeft()));
    format_set_right(out, border(f.borderRight()));
    format_set_top(out, border(f.borderTop()));
    format_set_bottom(out, border(f.borderBottom()));
    if (!f.numFormat().empty()) format_set_num_format(out, f.numFormat().c_str());
    if (f.fillPattern() == FILLPATTERN_SOLID) {
        format_set_pattern(out, LXW_PATTERN_SOLID);
        int rgb = paletteRgb(f.patternForegroundColor());
        if (rgb >= 0) format_set_fg_color(out, static_cast<lxw_color_t>(rgb));
    }
    return out;
}

#if XL_REPEATS_PICTURE_RECORDS
char* copyText(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(std::malloc(n));
    if (out) std::memcpy(out, text, n);
    return out;
}

// Appends to the sheet a record of the picture of `first` placed as `opt` asks at (row, col): what
// worksheet_insert_image_buffer_opt would make of the same bytes, without its temporary file. The
// library frees every part when it closes the book.
lxw_error repeatPicture(lxw_worksheet* ws, const lxw_object_properties& first, lxw_row_t row, lxw_col_t col,
                        const lxw_image_options& opt) {
    auto* p = static_cast<lxw_object_properties*>(std::calloc(1, sizeof(lxw_object_properties)));
    if (!p) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    *p = first;  // the picture's type, size, resolution and extension as the library read them
    p->stream = nullptr;
    p->chart = nullptr;
    p->is_duplicate = LXW_FALSE;
    p->filename = copyText(first.filename);
    p->extension = copyText(first.extension);
    p->md5 = copyText(first.md5);
    p->image_position = copyText(first.image_position);
    p->image_buffer = static_cast<unsigned char*>(std::malloc(first.image_buffer_size ? first.image_buffer_size : 1));
    if (p->image_buffer && first.image_buffer_size) std::memcpy(p->image_buffer, first.image_buffer, first.image_buffer_size);
    // The placement, as the library takes it from the options.
    p->x_offset = opt.x_offset;
    p->y_offset = opt.y_offset;
    p->x_scale = opt.x_scale == 0.0 ? 1.0 : opt.x_scale;
    p->y_scale = opt.y_scale == 0.0 ? 1.0 : opt.y_scale;
    p->url = copyText(opt.url);
    p->tip = copyText(opt.tip);
    p->object_position = opt.object_position;
    p->description = copyText(opt.description);
    p->decorative = opt.decorative;
    p->row = row;
    p->col = col;
    p->list_pointers.stqe_next = nullptr;
    const bool complete = p->filename && p->image_buffer && (p->extension || !first.extension) &&
                          (p->md5 || !first.md5) && (p->image_position || !first.image_position) &&
                          (p->description || !opt.description);
    STAILQ_INSERT_TAIL(ws->image_props, p, list_pointers);  // freed with the sheet even when incomplete
    return complete ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
}

// The record the library appended last to the sheet's pictures.
const lxw_object_properties* lastPictureRecord(lxw_worksheet* ws) {
    if (STAILQ_EMPTY(ws->image_props)) return nullptr;
    // stqh_last points at the last record's link field.
    const auto* link = reinterpret_cast<const char*>(ws->image_props->stqh_last);
    return reinterpret_cast<const lxw_object_properties*>(link - offsetof(lxw_object_properties, list_pointers));
}
#endif

}  // namespace

bool writeXlsx(Book& book, const std::string& path, XlsxPictures pictures) {
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) {
        book.setError("can't create workbook");
        return false;
    }
    // Cells without a format still use the book's default font when it was changed.
    // Indexed by the formats' own indexes; a format of another book gets none.
    std::vector<lxw_format*> formats(static_cast<std::size_t>(book.formatSize()));
    for (int i = 0; i < book.formatSize(); ++i) formats[static_cast<std::size_t>(i)] = makeFormat(wb, *book.format(i));
    auto fmt = [&](const Format* f) -> lxw_format* {
        if (!f || f->book() != &book || f->index() < 0 || f->index() >= book.formatSize()) return nullptr;
        return formats[static_cast<std::size_t>(f->index())];
    };

    lxw_error err = LXW_NO_ERROR;
#if XL_REPEATS_PICTURE_RECORDS
    // The first record of each book picture, by picture id (records live until the book closes).
    std::vector<const lxw_object_properties*> firstRecords(
        pictures == XlsxPictures::RepeatFirstPlacement ? static_cast<std::size_t>(book.pictureSize()) : 0, nullptr);
#else
    (void)pictures;
#endif
    int sheetNo = 0;
    for (const auto& sheetPtr : book.sheets()) {
        const Sheet& sheet = *sheetPtr;
        ++sheetNo;
        std::string name = sheet.name();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.empty() ? nullptr : name.c_str());
        if (!ws) {
            // An invalid or repeated name: keep the sheet under a generated one rather than lose it.
            std::string fallback = "Sheet" + std::to_string(sheetNo);
            ws = workbook_add_worksheet(wb, fallback.c_str());
            if (!ws) {
                book.setError("invalid sheet name: " + name);
                workbook_close(wb);
                return false;
            }
        }
        for (const auto& [first, range] : sheet.colRanges()) {
            lxw_row_col_options opt{};
            opt.hidden = range.hidden;
            worksheet_set_column_opt(ws, static_cast<lxw_col_t>(first), static_cast<lxw_col_t>(range.last), range.width,
                                     fmt(range.format), &opt);
        }
        if (sheet.defaultRowHeight() != kDefaultRowHeight) worksheet_set_default_row(ws, sheet.defaultRowHeight(), LXW_FALSE);
        for (const auto& [row, info] : sheet.rowInfos()) {
            lxw_row_col_options opt{};
            opt.hidden = info.hidden;
            worksheet_set_row_opt(ws, static_cast<lxw_row_t>(row), info.height, fmt(info.format), &opt);
        }
        for (int i = 0; i < sheet.mergeSize(); ++i) {
            int r1, r2, c1, c2;
            sheet.merge(i, &r1, &r2, &c1, &c2);
            // An empty text without format writes no cell: the sheet's own cells follow.
            worksheet_merge_range(ws, static_cast<lxw_row_t>(r1), static_cast<lxw_col_t>(c1), static_cast<lxw_row_t>(r2),
                                  static_cast<lxw_col_t>(c2), "", nullptr);
        }
        for (const auto& [row, cells] : sheet.rowsOfCells()) {
            for (const Cell& c : cells.cells) {
                auto r = static_cast<lxw_row_t>(row);
                auto col = static_cast<lxw_col_t>(c.col);
                switch (c.type) {
                    case CELLTYPE_STRING:
                        if (c.str.empty()) err = worksheet_write_blank(ws, r, col, fmt(c.format));
                        else err = worksheet_write_string(ws, r, col, c.str.c_str(), fmt(c.format));
                        break;
                    case CELLTYPE_NUMBER:
                        if (c.formula.empty()) err = worksheet_write_number(ws, r, col, c.num, fmt(c.format));
                        else err = worksheet_write_formula_num(ws, r, col, c.formula.c_str(), fmt(c.format), c.num);
                        break;
                    case CELLTYPE_BOOLEAN: err = worksheet_write_boolean(ws, r, col, c.num != 0, fmt(c.format)); break;
                    default: err = worksheet_write_blank(ws, r, col, fmt(c.format)); break;
                }
                if (err != LXW_NO_ERROR) {
                    book.setError(std::string("can't write cell: ") + lxw_strerror(err));
                    workbook_close(wb);
                    return false;
                }
            }
        }
        const PageSetup& page = sheet.pageSetup();
        if (page.landscape) worksheet_set_landscape(ws);
        worksheet_set_paper(ws, static_cast<uint8_t>(sheet.paperSize()));
        if (page.fitPagesWide > 0) worksheet_fit_to_pages(ws, static_cast<uint16_t>(page.fitPagesWide), 0);
        if (page.repeatRowFirst >= 0 && page.repeatRowLast >= page.repeatRowFirst)
            worksheet_repeat_rows(ws, static_cast<lxw_row_t>(page.repeatRowFirst), static_cast<lxw_row_t>(page.repeatRowLast));
        if (page.printRowFirst >= 0 && page.printColFirst >= 0 && page.printRowLast >= page.printRowFirst &&
            page.printColLast >= page.printColFirst)
            worksheet_print_area(ws, static_cast<lxw_row_t>(page.printRowFirst), static_cast<lxw_col_t>(page.printColFirst),
                                 static_cast<lxw_row_t>(page.printRowLast), static_cast<lxw_col_t>(page.printColLast));
        for (const PlacedPicture& p : sheet.placedPictures()) {
            const Picture* pic = book.picture(p.pictureId);
            if (!pic) continue;
            lxw_image_options opt{};
            opt.x_offset = p.offsetX;
            opt.y_offset = p.offsetY;
            // libxlsxwriter scales by the picture's own resolution; undo that so the size is in pixels.
            opt.x_scale = static_cast<double>(p.width) * pic->dpiX / (96.0 * pic->width);
            opt.y_scale = static_cast<double>(p.height) * pic->dpiY / (96.0 * pic->height);
            opt.object_position = p.position == POSITION_MOVE_AND_SIZE ? LXW_OBJECT_MOVE_AND_SIZE
                                  : p.position == POSITION_ONLY_MOVE   ? LXW_OBJECT_MOVE_DONT_SIZE
                                                                       : LXW_OBJECT_DONT_MOVE_DONT_SIZE;
            opt.description = const_cast<char*>("");
            const auto row = static_cast<lxw_row_t>(p.row);
            const auto col = static_cast<lxw_col_t>(p.col);
#if XL_REPEATS_PICTURE_RECORDS
            const lxw_object_properties** first =
                static_cast<std::size_t>(p.pictureId) < firstRecords.size() ? &firstRecords[static_cast<std::size_t>(p.pictureId)]
                                                                             : nullptr;
            if (first && *first) {
                err = repeatPicture(ws, **first, row, col, opt);
            } else {
                err = worksheet_insert_image_buffer_opt(
                    ws, row, col, reinterpret_cast<const unsigned char*>(pic->bytes.data()), pic->bytes.size(), &opt);
                if (err == LXW_NO_ERROR && first) *first = lastPictureRecord(ws);
            }
#else
            err = worksheet_insert_image_buffer_opt(ws, row, col, reinterpret_cast<const unsigned char*>(pic->bytes.data()),
                                                    pic->bytes.size(), &opt);
#endif
            if (err != LXW_NO_ERROR) {
                book.setError(std::string("can't place picture: ") + lxw_strerror(err));
                workbook_close(wb);
                return false;
            }
        }
    }
    if (book.sheets().empty()) workbook_add_worksheet(wb, nullptr);  // a workbook needs one sheet
    err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        book.setError(std::string("can't save workbook: ") + lxw_strerror(err));
        return false;
    }
    return true;
}

}  // namespace xl::detail
