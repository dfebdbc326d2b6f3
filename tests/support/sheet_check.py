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
  counts       number of frames, of model-space entities, of entities outside
Arguments: the drawing, then optionally the tolerance."""
import re
import sys

import ezdxf
from ezdxf import bbox

# The detail sheets' frames and the contents pages' frames.
FRAME_LAYERS = ("PC-图框", "PC-目录")
CJK = re.compile("[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]")


def box_of(e, cache):
    b = bbox.extents([e], cache=cache)
    if not b.has_data:
        return None
    return (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y)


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
    out.append(("counts", str(len(frames)), str(total), str(outside)))
    for row in out:
        print("\t".join(row))


main()
