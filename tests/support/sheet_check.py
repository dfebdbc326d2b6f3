#!/usr/bin/python3
"""Checks a drawing the way a factory prints it, with ezdxf's own boxes (inserts expanded):
one "key<TAB>values" line per finding, for the tests to compare.
  frame        min x, min y, max x, max y of each model-space entity on a frame layer ("PC-图框" of
               the sheets, "PC-目录" of the contents pages)
  outside      type, layer, handle and box of a model-space entity that lies in no frame (tolerance
               given as the second argument, drawing units, default 1)
  entity       type, layer, handle and box of every other model-space entity with a box
  chinese      style, text of a text (TEXT, MTEXT, also inside blocks) with Chinese characters
  unshown      style, text of such a text whose style has neither a TrueType font nor a big font
  title        text and its box, for every TEXT or MTEXT on the view-title layer "PC-图名"
  overrun      text, its printed left and right, and its cell's left, bottom, right and top, for a
               text of a table (layer "PC-text", inserts expanded) reaching past the border lines
               ("PC-表格线") round its anchor: its width as LibreCAD prints it (a text with Chinese
               characters in WenQuanYi Micro Hei, the others in its "standard" font), or its lines
               higher than its cell
  counts       number of frames, of model-space entities, of entities outside
Arguments: the drawing, then optionally the tolerance."""
import sys

import ezdxf
from ezdxf import bbox, disassemble

from printed_widths import CJK, STANDARD_LFF, PrintedWidths, StrokeWidths

# The detail sheets' frames and the contents pages' frames.
FRAME_LAYERS = ("PC-图框", "PC-目录")


def box_of(e, cache):
    b = bbox.extents([e], cache=cache)
    if not b.has_data:
        return None
    return (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y)


TABLE_TEXT_LAYER, TABLE_BORDER_LAYER = "PC-text", "PC-表格线"


def table_overruns(doc, tol):
    widths = PrintedWidths()
    if not widths.font:
        return []
    # Texts on the Chinese text style print in WenQuanYi; the others in LibreCAD's "standard".
    plain = StrokeWidths(STANDARD_LFF)
    across, up, texts = [], [], []
    for e in disassemble.recursive_decompose(doc.modelspace()):
        kind = e.dxftype()
        if kind == "LINE" and e.dxf.layer == TABLE_BORDER_LAYER:
            a, b = e.dxf.start, e.dxf.end
            if abs(a.y - b.y) < 1e-6:
                across.append((a.y, min(a.x, b.x), max(a.x, b.x)))
            elif abs(a.x - b.x) < 1e-6:
                up.append((a.x, min(a.y, b.y), max(a.y, b.y)))
        elif kind in ("TEXT", "MTEXT") and e.dxf.layer == TABLE_TEXT_LAYER:
            texts.append(e)
    out = []
    for e in texts:
        if e.dxftype() == "MTEXT":
            lines = e.plain_text().split("\n")
            height = e.dxf.char_height
            factor = 1.0
            point = e.dxf.insert
            column = (e.dxf.get("attachment_point", 1) - 1) % 3
        else:
            lines = [e.dxf.text]
            height = e.dxf.height
            factor = e.dxf.get("width", 1.0)
            align = e.dxf.get("halign", 0)
            column = 1 if align in (1, 4) else 2 if align == 2 else 0
            point = e.dxf.align_point if column and e.dxf.hasattr("align_point") else e.dxf.insert
        if not "".join(lines).strip():
            continue
        x, y = point.x, point.y
        left = max((v[0] for v in up if v[0] < x and v[1] <= y <= v[2]), default=None)
        right = min((v[0] for v in up if v[0] > x and v[1] <= y <= v[2]), default=None)
        bottom = max((h[0] for h in across if h[0] < y and h[1] <= x <= h[2]), default=None)
        top = min((h[0] for h in across if h[0] > y and h[1] <= x <= h[2]), default=None)
        if None in (left, right, bottom, top):
            continue  # not inside a cell of a table
        font = widths if CJK.search("".join(lines)) or not plain.glyphs else plain
        width = max(font.of(line, height) for line in lines) * factor
        x0 = x - width * column / 2.0
        x1 = x0 + width
        if x0 < left - tol or x1 > right + tol or height * len(lines) > top - bottom + tol:
            text = " ".join(lines)
            out.append(("overrun", text) + tuple(repr(v) for v in (x0, x1, left, bottom, right, top)))
    return out


def main():
    doc = ezdxf.readfile(sys.argv[1])
    tol = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    styles = {s.dxf.name.lower(): s for s in doc.styles}

    def shown(style_name):
        s = styles.get((style_name or "Standard").lower())
        if s is None:
            return False
        font = s.dxf.get("font", "").lower()
        return font.endswith((".ttf", ".ttc", ".otf")) or bool(s.dxf.get("bigfont", ""))

    out = []
    texts = []
    for layout in doc.blocks:  # model and paper space among them
        for e in layout:
            t = e.dxftype()
            if t == "TEXT":
                texts.append((e.dxf.get("style", "Standard"), e.dxf.text))
            elif t == "MTEXT":
                texts.append((e.dxf.get("style", "Standard"), e.text))
    for style, text in texts:
        if CJK.search(text):
            out.append(("chinese", style, text))
            if not shown(style):
                out.append(("unshown", style, text))

    cache = bbox.Cache()
    msp = doc.modelspace()
    frames = []
    for e in msp:
        if e.dxf.layer in FRAME_LAYERS:
            b = box_of(e, cache)
            if b:
                frames.append(b)
                out.append(("frame",) + tuple(repr(v) for v in b))
    outside = 0
    total = 0
    for e in msp:
        if e.dxf.layer in FRAME_LAYERS:
            continue
        b = box_of(e, cache)
        if b is None:
            continue
        total += 1
        out.append(("entity", e.dxftype(), e.dxf.layer, e.dxf.handle) + tuple(repr(v) for v in b))
        inside = any(b[0] >= f[0] - tol and b[1] >= f[1] - tol and b[2] <= f[2] + tol and b[3] <= f[3] + tol
                     for f in frames)
        if not inside:
            outside += 1
            out.append(("outside", e.dxftype(), e.dxf.layer, e.dxf.handle) + tuple(repr(v) for v in b))
        if e.dxftype() in ("TEXT", "MTEXT") and e.dxf.layer == "PC-图名":
            text = e.dxf.text if e.dxftype() == "TEXT" else e.text
            out.append(("title", text) + tuple(repr(v) for v in b))
    out.extend(table_overruns(doc, tol))
    out.append(("counts", str(len(frames)), str(total), str(outside)))
    for row in out:
        print("\t".join(row))


main()
