#!/usr/bin/python3
"""Lists the sheets of an .xlsx workbook that do not print landscape, fitted to one page wide
(as many pages high as they take), with a print area, as openpyxl reads their page setup: one
line "SHEET: what is missing" per such sheet. Prints nothing for a book whose sheets all print so.
Run: /usr/bin/python3 tests/support/print_setup.py BOOK.xlsx
"""
import sys

import openpyxl


def main(path):
    for ws in openpyxl.load_workbook(path).worksheets:
        missing = []
        if ws.page_setup.orientation != "landscape":
            missing.append("landscape")
        fit = ws.sheet_properties.pageSetUpPr
        # A width of 1 is the file format's default and may be left out.
        if not (fit is not None and fit.fitToPage and ws.page_setup.fitToWidth in (None, 1)
                and ws.page_setup.fitToHeight == 0):
            missing.append("one page wide")
        if ws.max_row > 1 or ws.max_column > 1 or ws.cell(1, 1).value is not None:
            if not ws.print_area:
                missing.append("print area")
        if missing:
            print("%s: %s" % (ws.title, ", ".join(missing)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
