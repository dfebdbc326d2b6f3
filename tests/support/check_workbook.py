#!/usr/bin/python3
"""Checks that an .xlsx workbook is sound, as any reader would need it: it opens in openpyxl;
no merge is reversed or overlaps another; row heights lie in (0, 409]; <col> runs ascend and do
not overlap; picture anchors lie on the sheet; every image part decodes with Pillow.

Prints "ok", or one line per fault, and exits non-zero on a fault.
Run: /usr/bin/python3 tests/support/check_workbook.py BOOK.xlsx
"""
import io
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl
from PIL import Image

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
MAX_ROW, MAX_COL = 1048576, 16384


def cell_ref(ref):
    m = re.fullmatch(r"([A-Z]+)([0-9]+)", ref)
    if not m:
        raise ValueError("bad cell reference " + ref)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)), col


def check(path):
    faults = []
    openpyxl.load_workbook(path)  # raises on a book it cannot read
    with zipfile.ZipFile(path) as z:
        for name in sorted(n for n in z.namelist() if re.fullmatch(r"xl/worksheets/sheet\d+\.xml", n)):
            root = ET.fromstring(z.read(name))
            merges = []
            for m in root.iter(MAIN + "mergeCell"):
                a, b = m.get("ref").split(":")
                (r1, c1), (r2, c2) = cell_ref(a), cell_ref(b)
                if r1 > r2 or c1 > c2:
                    faults.append("%s: reversed merge %s" % (name, m.get("ref")))
                for (s1, d1, s2, d2) in merges:
                    if r1 <= s2 and s1 <= r2 and c1 <= d2 and d1 <= c2:
                        faults.append("%s: overlapping merge %s" % (name, m.get("ref")))
                merges.append((r1, c1, r2, c2))
            for row in root.iter(MAIN + "row"):
                ht = row.get("ht")
                if ht is not None and not (0 < float(ht) <= 409):
                    faults.append("%s: row %s height %s" % (name, row.get("r"), ht))
            last = 0
            for col in root.iter(MAIN + "col"):
                lo, hi = int(col.get("min")), int(col.get("max"))
                if lo > hi or lo <= last or hi > MAX_COL:
                    faults.append("%s: col run %d-%d after %d" % (name, lo, hi, last))
                last = max(last, hi)
        for name in sorted(n for n in z.namelist() if n.startswith("xl/drawings/drawing") and n.endswith(".xml")):
            root = ET.fromstring(z.read(name))
            for anchor in list(root):
                ends = [anchor.find(XDR + "from"), anchor.find(XDR + "to")]
                places = []
                for end in ends:
                    if end is None:
                        continue
                    col, row = int(end.find(XDR + "col").text), int(end.find(XDR + "row").text)
                    if not (0 <= col < MAX_COL and 0 <= row < MAX_ROW):
                        faults.append("%s: anchor off the sheet (%d, %d)" % (name, col, row))
                    places.append((row, col))
                if len(places) == 2 and (places[1][0] < places[0][0] or places[1][1] < places[0][1]):
                    faults.append("%s: anchor ends before it starts" % name)
        for name in sorted(n for n in z.namelist() if n.startswith("xl/media/")):
            try:
                with Image.open(io.BytesIO(z.read(name))) as img:
                    img.load()
            except Exception as e:  # any decoding failure is a fault of the book
                faults.append("%s: %s" % (name, e))
    return faults


def main(path):
    try:
        found = check(path)
    except Exception as e:  # a book no reader opens is the first fault
        found = ["unreadable: %s" % e]
    print("\n".join(found) if found else "ok")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
