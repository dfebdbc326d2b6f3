#!/usr/bin/env python3
"""Writes a small workbook or report template whose one part inflates to tens of megabytes.

usage: make_inflating.py KIND OUT
  sheet-cells   a sheet of 6,000,000 empty cells (66 MB)
  sst-empty     a shared-string table of 6,000,000 empty items (30 MB)
  sst-long      one 40 MB shared string given to 100 cells
  many-sheets   eight sheets of 480,000 number cells each (7 MB a sheet)
  two-sheets    two such sheets, a large book that is read
  pictures      nine distinct pictures of 24 MB each (a PNG header and zeros) on one sheet
  docx-empty    a template whose document.xml holds 8,000,000 empty elements (32 MB)
"""
import sys
import zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'


def png(width, size):
    head = b'\x89PNG\r\n\x1a\n' + b'\0\0\0\x0dIHDR' + width.to_bytes(4, 'big') + (1).to_bytes(4, 'big')
    head += b'\x08\x02\0\0\0' + b'\0\0\0\0'
    return head + bytes(size - len(head))


def drawing_parts(count):
    xdr = 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing'
    a = 'http://schemas.openxmlformats.org/drawingml/2006/main'
    anchors = ''.join(
        f'<xdr:oneCellAnchor><xdr:from><xdr:col>{i}</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>'
        f'<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx="95250" cy="95250"/><xdr:pic><xdr:blipFill>'
        f'<a:blip r:embed="rId{i + 1}"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>'
        for i in range(count))
    parts = {
        'xl/worksheets/_rels/sheet1.xml.rels':
            f'<?xml version="1.0"?><Relationships xmlns="{PKG}">'
            f'<Relationship Id="rId1" Type="{REL}/drawing" Target="../drawings/drawing1.xml"/></Relationships>',
        'xl/drawings/drawing1.xml':
            f'<?xml version="1.0"?><xdr:wsDr xmlns:xdr="{xdr}" xmlns:a="{a}" xmlns:r="{REL}">{anchors}</xdr:wsDr>',
        'xl/drawings/_rels/drawing1.xml.rels':
            f'<?xml version="1.0"?><Relationships xmlns="{PKG}">'
            + ''.join(f'<Relationship Id="rId{i + 1}" Type="{REL}/image" Target="../media/image{i + 1}.png"/>'
                      for i in range(count))
            + '</Relationships>',
    }
    for i in range(count):
        parts[f'xl/media/image{i + 1}.png'] = png(i + 1, 24_000_000)
    return parts


def workbook(out, sheet_data, sst=None, sheets=1, pictures=0):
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
            f'<?xml version="1.0"?><worksheet {NS} xmlns:r="{REL}"><sheetData>{sheet_data}</sheetData>' \
            + ('<drawing r:id="rId1"/>' if pictures else '') + '</worksheet>'
    if pictures:
        parts.update(drawing_parts(pictures))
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
    elif kind == 'pictures':
        workbook(out, '', pictures=9)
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
