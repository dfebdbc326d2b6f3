#!/usr/bin/python3
"""Dumps an .xls workbook as read by xlrd, one fact per line, for the xl tests.

Lines: sheet NAME / cell REF s:TEXT|n:NUMBER / merge R1 R2 C1 C2 (xlrd's half-open ranges) /
colw COL WIDTH_1/256 HIDDEN / row N HEIGHT_TWIPS CUSTOM / font REF NAME HEIGHT_TWIPS BOLD COLOUR /
xf REF ALIGN_H ALIGN_V WRAP PATTERN PATTERN_COLOUR BORDERS.
"""
import sys

import xlrd


def ref(r, c):
    return xlrd.cellname(r, c)


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = []
    for sh in book.sheets():
        out.append("sheet %s" % sh.name)
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    out.append("cell %s s:%s" % (ref(r, c), cell.value.replace("\n", "\\n")))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    out.append("cell %s n:%r" % (ref(r, c), cell.value))
                else:
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                out.append("font %s %s %d %s %d" % (ref(r, c), font.name, font.height, bool(font.bold),
                                                    font.colour_index))
                b = xf.border
                out.append("xf %s %d %d %d %d %d %d%d%d%d" % (
                    ref(r, c), xf.alignment.hor_align, xf.alignment.vert_align, xf.alignment.text_wrapped,
                    xf.background.fill_pattern, xf.background.pattern_colour_index,
                    b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style))
        for m in sorted(sh.merged_cells):
            out.append("merge %d %d %d %d" % m)
        for c, info in sorted(sh.colinfo_map.items()):
            out.append("colw %d %d %d" % (c, info.width, info.hidden))
        for r, info in sorted(sh.rowinfo_map.items()):
            if not info.has_default_height:
                out.append("row %d %d %d" % (r, info.height, info.hidden))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
