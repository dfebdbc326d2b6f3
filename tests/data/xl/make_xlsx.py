#!/usr/bin/python3
"""Writes the .xlsx fixtures the xl reader tests read, with libraries nobody here wrote.

make_xlsx.py openpyxl OUT PNG  -> a book written by openpyxl: two sheets, shared strings, numbers,
                                  merges, sizes and a picture at C4 offset 0.
make_xlsx.py inline OUT        -> a minimal package written by hand with the standard zip module:
                                  inline strings, a formula string, a boolean and an escaped text.
make_xlsx.py wholemerge OUT    -> a package written by hand whose first sheet (A1:C3 used) has a
                                  merge over the whole sheet, A1:XFD1048576; its second sheet (A1:C3
                                  used) a merge B2:Z100 reaching past the cells and one, E5:F6,
                                  wholly outside them.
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


def used_cells():
    rows = []
    for r in range(1, 4):
        cells = "".join('<c r="%s%d"><v>%d</v></c>' % (col, r, r * 10 + i) for i, col in enumerate("ABC"))
        rows.append('<row r="%d">%s</row>' % (r, cells))
    return "<sheetData>" + "".join(rows) + "</sheetData>"


def merged_sheet(refs):
    merges = "".join('<mergeCell ref="%s"/>' % ref for ref in refs)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            + used_cells() + '<mergeCells count="%d">%s</mergeCells></worksheet>' % (len(refs), merges))


def inline(out, sheets=None):
    if sheets is None:
        sheets = [("Inline", SHEET)]
    sheet_list = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i + 1, i + 7)
                         for i, (name, _) in enumerate(sheets))
    sheet_rels = "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                         'relationships/worksheet" Target="/xl/worksheets/s%d.xml"/>' % (i + 7, i + 1)
                         for i in range(len(sheets)))
    sheet_types = "".join('<Override PartName="/xl/worksheets/s%d.xml" ContentType="application/'
                          'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1)
                          for i in range(len(sheets)))
    files = {
        "[Content_Types].xml": """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
""" + sheet_types + "</Types>",
        "_rels/.rels": """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>""",
        "xl/workbook.xml": """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets>""" + sheet_list + "</sheets></workbook>",
        "xl/_rels/workbook.xml.rels": """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
""" + sheet_rels + "</Relationships>",
    }
    for i, (_, text) in enumerate(sheets):
        files["xl/worksheets/s%d.xml" % (i + 1)] = text
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in files.items():
            z.writestr(name, text)


if __name__ == "__main__":
    if sys.argv[1] == "openpyxl":
        by_openpyxl(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "wholemerge":
        inline(sys.argv[2], [("Whole", merged_sheet(["A1:XFD1048576"])),
                             ("Past", merged_sheet(["B2:Z100", "E5:F6"]))])
    else:
        inline(sys.argv[2])
