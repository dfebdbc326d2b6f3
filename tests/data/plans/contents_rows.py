#!/usr/bin/python3
"""Reads the contents pages (inserts on layer "PC-目录") of sheet drawings with ezdxf and checks
their rows against the page template's grid: the template's lines (its inserts expanded) give the
grid's columns and rows, its header texts name the columns. Every row text (MTEXT on "PC-textName",
"PC-textNumber" or "PC-text" standing on a page) (its words as ezdxf measures them) must lie inside the grid, the serial number in the
column headed "序号", the drawing number in the one headed "图号", the names in "图纸名称", the
paper size in "图幅".
Prints "rows N" per file (the serial numbers found) and one line "fault ..." per misplaced text."""
import sys

import ezdxf
from ezdxf import bbox
from ezdxf.tools import text_size

HEADS = {"PC-text": "序号", "PC-textNumber": "图号", "PC-textName": "图纸名称"}
LAYERS = set(HEADS)


def expanded(entity, depth=0):
    for e in entity.virtual_entities():
        if e.dxftype() == "INSERT" and depth < 8:
            yield from expanded(e, depth + 1)
        else:
            yield e


def text_span(t):
    """The x extent of an MTEXT's own text (not of its box): ezdxf measures the words."""
    x = t.dxf.insert.x
    words = t.copy()  # without its box width, so that the size is the words'
    words.dxf.discard("width")
    w = text_size.mtext_size(words).total_width
    a = t.dxf.get("attachment_point", 1)
    if a in (1, 4, 7):
        return x, x + w
    if a in (3, 6, 9):
        return x - w, x
    return x - w / 2, x + w / 2


def main(paths):
    for path in paths:
        msp = ezdxf.readfile(path).modelspace()
        pages = []
        for page in msp.query('INSERT[layer=="PC-目录"]'):
            parts = list(expanded(page))
            xs = sorted({round(e.dxf.start.x, 3) for e in parts
                         if e.dxftype() == "LINE" and abs(e.dxf.start.x - e.dxf.end.x) < 1e-3})
            ys = sorted({round(e.dxf.start.y, 3) for e in parts
                         if e.dxftype() == "LINE" and abs(e.dxf.start.y - e.dxf.end.y) < 1e-3})
            heads = {e.dxf.text: e.dxf.insert.x for e in parts if e.dxftype() == "TEXT"}
            box = bbox.extents([page])
            pages.append((box, xs, ys, heads))
            if len(xs) < 2 or len(ys) < 2:
                print("fault %s: a contents page without a grid" % path)
        rows = 0
        for t in msp.query("MTEXT"):
            layer = t.dxf.layer
            if layer not in LAYERS:
                continue
            b = bbox.extents([t])
            x0, x1 = text_span(t)
            p = t.dxf.insert
            page = next((pg for pg in pages if pg[0].extmin.x <= p.x <= pg[0].extmax.x
                         and pg[0].extmin.y <= p.y <= pg[0].extmax.y), None)
            if page is None:
                continue
            _, xs, ys, heads = page
            text = t.plain_text().replace("\n", " ")
            # "PC-text" holds the serial number and the paper size ("A2") of a row.
            head_text = HEADS[layer] if layer != "PC-text" or text.isdigit() else "图幅"
            if layer == "PC-text" and text.isdigit():
                rows += 1
            if len(xs) < 2 or len(ys) < 2:
                continue
            if not (xs[0] - 1 <= x0 and x1 <= xs[-1] + 1 and ys[0] - 1 <= b.extmin.y
                    and b.extmax.y <= ys[-1] + 1):
                print("fault %s: %s %r outside the grid" % (path, layer, text))
                continue
            head = heads.get(head_text)
            if head is None:
                print("fault %s: no column headed %s" % (path, head_text))
                continue
            left = max([x for x in xs if x <= head] or [xs[0]])
            right = min([x for x in xs if x > head] or [xs[-1]])
            if not (left - 1 <= x0 and x1 <= right + 1):
                print("fault %s: %s %r outside its column %s (%.0f..%.0f in %.0f..%.0f)" % (path, layer, text, head_text, x0, x1, left, right))
        print("rows %d" % rows)


main(sys.argv[1:])
