#!/usr/bin/python3
"""Compares every value openpyxl reads from an .xlsx book with the CSV files LibreOffice wrote
for its sheets (one file per sheet, named STEM-SHEET.csv): texts equal, numbers equal as numbers;
a formula's value as the book stores it equal to what LibreOffice computes.
Prints "ok", or one line per difference, and exits non-zero on a difference.
Run: /usr/bin/python3 tests/data/xl/compare_csv.py BOOK.xlsx CSV_FOLDER
"""
import csv
import os
import sys

import openpyxl


def main(path, folder):
    stem = os.path.splitext(os.path.basename(path))[0]
    book = openpyxl.load_workbook(path)
    stored = openpyxl.load_workbook(path, data_only=True)
    faults = []
    for ws in book.worksheets:
        name = os.path.join(folder, "%s-%s.csv" % (stem, ws.title))
        if not os.path.exists(name):
            faults.append("no CSV for sheet %s" % ws.title)
            continue
        with open(name, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                r, k = c.row - 1, c.column - 1
                got = rows[r][k] if r < len(rows) and k < len(rows[r]) else None
                if isinstance(c.value, str) and c.value.startswith("="):
                    value = stored[ws.title][c.coordinate].value
                    try:
                        same = got is not None and value is not None and abs(float(got) - float(value)) <= 1e-6 * max(
                            1.0, abs(float(value)))
                    except ValueError:
                        same = False
                    if not same:
                        faults.append("%s!%s: %s stored %r, LibreOffice %r" % (ws.title, c.coordinate, c.value, value, got))
                    continue
                if isinstance(c.value, str):
                    same = got == c.value
                else:
                    try:
                        same = got is not None and float(got) == float(c.value)
                    except ValueError:
                        same = False
                if not same:
                    faults.append("%s!%s: openpyxl %r, LibreOffice %r" % (ws.title, c.coordinate, c.value, got))
    print("\n".join(faults) if faults else "ok")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
