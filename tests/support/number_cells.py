#!/usr/bin/python3
"""Lists the cells of an .xlsx workbook that hold a number as text, as openpyxl reads them: one
line "SHEET!CELL TEXT" per text cell that reads as a decimal number ("12", "-0.250", "3.").
With sheet names after the book, only those sheets are looked at. Prints nothing for a book
whose numbers are all stored as numbers.
Run: /usr/bin/python3 tests/support/number_cells.py BOOK.xlsx [SHEET ...]
"""
import re
import sys

import openpyxl

NUMERIC = re.compile(r"^\s*[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?\s*$")


def main(path, sheets):
    book = openpyxl.load_workbook(path)
    for ws in book.worksheets:
        if sheets and ws.title not in sheets:
            continue
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, str) and NUMERIC.match(c.value):
                    print("%s!%s %s" % (ws.title, c.coordinate, c.value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
