"""Prints the text of lifting-check reports (.docx) as python-docx reads them: for each file a
line "@@FILE <path>", then "P\t<text>" per body paragraph and "T\t<cell>\t<cell>..." per table
row, in document order within each kind."""
import sys

import docx

for path in sys.argv[1:]:
    print("@@FILE " + path)
    document = docx.Document(path)
    for paragraph in document.paragraphs:
        print("P\t" + paragraph.text.replace("\n", " "))
    for table in document.tables:
        for row in table.rows:
            print("T\t" + "\t".join(cell.text.replace("\n", " ") for cell in row.cells))
