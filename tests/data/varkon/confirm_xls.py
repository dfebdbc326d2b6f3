"""Reads .xls books with xlrd and prints, per book, its merged ranges and its text cells, so that
a test can confirm what Spreadsheet::WriteExcel wrote. Usage: confirm_xls.py <book>..."""
import sys

import xlrd

for path in sys.argv[1:]:
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    print(f"book {path.rsplit('/', 1)[-1]} merges={len(sheet.merged_cells)}")
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT and cell.value:
                print(f"text {r},{c} {cell.value}")
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                print(f"number {r},{c} {cell.value:g}")
