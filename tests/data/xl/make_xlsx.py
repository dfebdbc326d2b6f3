#!/usr/bin/python3
"""Writes the .xlsx fixtures the xl reader tests read, with libraries nobody here wrote.

make_xlsx.py openpyxl OUT PNG  -> a book written by openpyxl: two sheets, shared strings, numbers,
                                  merges, sizes and a picture at C4 offset 0.
make_xlsx.py inline OUT        -> a minimal package written by hand with the standard zip module:
                                  inline strings, a formula string, a boolean and an escaped text.
"""
import sys
import zipfile


def by_openpyxl(out, png):
    import openpyxl
    from openpyxl.drawing.image import Image

    book = openpyxl.Workbook()
    ws = book.active
    ws.title = "构件BOM表"
    ws["A1"] = "编号"
    ws["B1"] = "数量"
    ws["A2"] = "KB-1"
    ws["B2"] = 12
    ws["B3"] = 2.5
    ws["D7"] = "last"
    ws.merge_cells("A5:C6")
    ws["A5"] = "merged"
    ws.column_dimensions["B"].width = 20
    ws.row_dimensions[2].height = 30
    img = Image(png)
    ws.add_image(img, "C4")
    second = book.create_sheet("Second")
    second["A1"] = "x"
    book.save(out)


SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>inline</t></is></c><c r="B1" t="inlineStr"><is><r><t>ri</t></r><r><t>ch</t></r></is></c></row>
<row r="3"><c r="A3" t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c r="B3" t="b"><v>1</v></c><c r="C3"><v>-1.5E3</v></c><c r="D3" t="inlineStr"><is><t>a_x000D_b</t></is></c><c r="E3" t="inlineStr"><is><t xml:space="preserve"> </t></is></c></row>
</sheetData></worksheet>"""


def inline(out):
    files = {
        "[Content_Types].xml": """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/s1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
</Types>""",
        "_rels/.rels": """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>""",
        "xl/workbook.xml": """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Inline" sheetId="1" r:id="rId7"/></sheets></workbook>""",
        "xl/_rels/workbook.xml.rels": """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/s1.xml"/>
</Relationships>""",
        "xl/worksheets/s1.xml": SHEET,
    }
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in files.items():
            z.writestr(name, text)


if __name__ == "__main__":
    if sys.argv[1] == "openpyxl":
        by_openpyxl(sys.argv[2], sys.argv[3])
    else:
        inline(sys.argv[2])
