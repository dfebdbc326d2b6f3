#!/usr/bin/python3
"""Dumps an .xlsx workbook as read by openpyxl, one fact per line, for the xl tests.

Lines: sheet NAME / cell REF s:TEXT|n:NUMBER / merge RANGE / col FIRST-LAST WIDTH / row N HEIGHT /
font REF NAME SIZE BOLD COLOR / fill REF PATTERN COLOR / align REF H V WRAP / border REF L R T B /
image COL ROW COLOFF_PX ROWOFF_PX WIDTH_PX HEIGHT_PX (anchor cell, offsets and extent).
"""
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

EMU = 9525


def rgb(color):
    if color is None or color.type != "rgb":
        return "-"
    return color.rgb


def main(path):
    book = openpyxl.load_workbook(path)
    out = []
    for ws in book.worksheets:
        out.append("sheet %s" % ws.title)
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                ref = c.coordinate
                if isinstance(c.value, str):
                    out.append("cell %s s:%s" % (ref, c.value.replace("\n", "\\n")))
                else:
                    out.append("cell %s n:%r" % (ref, float(c.value)))
                f = c.font
                out.append("font %s %s %s %s %s" % (ref, f.name, f.sz, bool(f.b), rgb(f.color)))
                out.append("fill %s %s %s" % (ref, c.fill.fill_type, rgb(c.fill.fgColor)))
                a = c.alignment
                out.append("align %s %s %s %s" % (ref, a.horizontal, a.vertical, bool(a.wrap_text)))
                b = c.border
                out.append("border %s %s %s %s %s" % (ref, b.left.style, b.right.style, b.top.style, b.bottom.style))
        for m in sorted(str(r) for r in ws.merged_cells.ranges):
            out.append("merge %s" % m)
        for key, dim in sorted(ws.column_dimensions.items(), key=lambda kv: kv[1].min or 0):
            if dim.customWidth:
                out.append("col %d-%d %.6f" % (dim.min, dim.max, dim.width))
        for key, dim in sorted(ws.row_dimensions.items()):
            if dim.ht is not None:
                out.append("row %d %.4f" % (key, dim.ht))
        for img in ws._images:
            fr = img.anchor._from
            out.append("image %d %d %d %d" % (fr.col, fr.row, round(fr.colOff / EMU), round(fr.rowOff / EMU)))
    # openpyxl keeps no picture extent; take it from the drawing parts with the standard library.
    with zipfile.ZipFile(path) as z:
        ns = {"a": "http://schemas.openxmlformats.org/drawingml/2006/main"}
        for name in sorted(n for n in z.namelist() if n.startswith("xl/drawings/drawing")):
            root = ET.fromstring(z.read(name))
            for ext in root.iter("{%s}ext" % ns["a"]):
                out.append("extent %d %d" % (round(int(ext.get("cx")) / EMU), round(int(ext.get("cy")) / EMU)))
        media = sorted(n for n in z.namelist() if n.startswith("xl/media/"))
        out.append("media %d" % len(media))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
