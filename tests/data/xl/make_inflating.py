#!/usr/bin/env python3
"""Writes a small workbook or report template whose one part inflates to tens of megabytes.

usage: make_inflating.py KIND OUT
  sheet-cells   a sheet of 6,000,000 empty cells (66 MB)
  sst-empty     a shared-string table of 6,000,000 empty items (30 MB)
  sst-long      one 40 MB shared string given to 100 cells
  many-sheets   eight sheets of 480,000 number cells each (7 MB a sheet)
  two-sheets    two such sheets, a large book that is read
  docx-empty    a template whose document.xml holds 8,000,000 empty elements (32 MB)
"""
import sys
import zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'


def workbook(out, sheet_data, sst=None, sheets=1):
    parts = {
        '[Content_Types].xml':
            '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/></Types>',
        '_rels/.rels':
            f'<?xml version="1.0"?><Relationships xmlns="{PKG}">'
            f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        'xl/workbook.xml':
            f'<?xml version="1.0"?><workbook {NS} xmlns:r="{REL}"><sheets>'
            + ''.join(f'<sheet name="S{i}" sheetId="{i}" r:id="rId{i + 2}"/>' for i in range(1, sheets + 1))
            + '</sheets></workbook>',
        'xl/_rels/workbook.xml.rels':
            f'<?xml version="1.0"?><Relationships xmlns="{PKG}">'
            + ''.join(f'<Relationship Id="rId{i + 2}" Type="{REL}/worksheet" Target="worksheets/sheet{i}.xml"/>'
                      for i in range(1, sheets + 1))
            + (f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>' if sst else '')
            + '</Relationships>',
    }
    for i in range(1, sheets + 1):
        parts[f'xl/worksheets/sheet{i}.xml'] = \
            f'<?xml version="1.0"?><worksheet {NS}><sheetData>{sheet_data}</sheetData></worksheet>'
    if sst:
        parts['xl/sharedStrings.xml'] = f'<?xml version="1.0"?><sst {NS}>{sst}</sst>'
    write(out, parts)


def write(out, parts):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def main():
    kind, out = sys.argv[1:3]
    if kind == 'sheet-cells':
        workbook(out, '<row r="1">' + '<c r="A1"/>' * 6_000_000 + '</row>')
    elif kind == 'sst-empty':
        workbook(out, '<row r="1"><c r="A1" t="s"><v>0</v></c></row>', '<si/>' * 6_000_000)
    elif kind == 'sst-long':
        cells = ''.join(f'<c r="A{i}" t="s"><v>0</v></c>' for i in range(1, 101))
        workbook(out, f'<row r="1">{cells}</row>', '<si><t>' + 'x' * 40_000_000 + '</t></si>')
    elif kind in ('many-sheets', 'two-sheets'):
        row = '<c><v>1</v></c>' * 16_000
        workbook(out, ''.join(f'<row r="{r}">{row}</row>' for r in range(1, 31)),
                 sheets=8 if kind == 'many-sheets' else 2)
    elif kind == 'docx-empty':
        write(out, {
            '[Content_Types].xml':
                '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                '<Default Extension="xml" ContentType="application/xml"/></Types>',
            'word/document.xml':
                '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                '<w:body>' + '<a/>' * 8_000_000 + '</w:body></w:document>',
        })
    else:
        sys.exit('unknown kind ' + kind)


main()
