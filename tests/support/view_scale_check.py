#!/usr/bin/python3
"""Reads the views of a drawing's detail sheets with ezdxf, as a draughtsman checks a sheet's
scales: one "key<TAB>values" line per finding, for the tests to compare.
  sheet    number, the sheet's scale n of 1:n (the frame insert's scale) and the drawing border
           inside its frame (the frame block's second outline: min x, min y, max x, max y)
  view     sheet number, title, the view insert's scale k, the view's scale sheet scale / k and
           whether the sheet writes "1:<that scale>" (1 or 0; a view at the sheet's own scale is
           written by the title block)
  small    sheet number, view title, text, its height on paper (mm) under 1.8
  overlap  sheet number, the titles of two views whose boxes overlap
  outside  sheet number, view title and its box, for a view reaching past the drawing border
  dim      sheet number, view title, the length a reader recomputes (measurement in the drawing
           times the linear factor of the dimension), the text written on it ("" when none) and
           the length measured in the drawing (what a reader ignoring the factor prints)
Views are the model-space inserts on layer "0" of blocks that hold a title on "PC-图名".
Argument: the drawing. With "--keep N COPY" after it, nothing is printed and COPY is written: the
drawing with only the model-space entities of sheet N (those whose box lies in its frame), for a
print of that one sheet at a legible size."""
import sys

import ezdxf
from ezdxf import bbox

FRAME_LAYER, TITLE_LAYER = "PC-图框", "PC-图名"
MIN_TEXT_MM = 1.8


def out(*values):
    print("\t".join(str(v) for v in values))


def box_of(entity):
    b = bbox.extents([entity])
    return (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y) if b.has_data else None


def inside(b, frame, tol=1.0):
    return b[0] >= frame[0] - tol and b[1] >= frame[1] - tol and b[2] <= frame[2] + tol and b[3] <= frame[3] + tol


def texts_of(entity, depth=0):
    """Every TEXT and MTEXT an insert shows, in world coordinates (nested inserts expanded)."""
    for e in entity.virtual_entities():
        kind = e.dxftype()
        if kind in ("TEXT", "MTEXT"):
            yield e
        elif kind == "INSERT" and depth < 8:
            yield from texts_of(e, depth + 1)


def text_height(e):
    return e.dxf.height if e.dxftype() == "TEXT" else e.dxf.char_height


def plain(e):
    return e.dxf.text if e.dxftype() == "TEXT" else e.plain_text()


def keep_sheet(path, index, copy):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    frames = [box_of(e) for e in msp.query("INSERT") if e.dxf.layer == FRAME_LAYER]
    frame = frames[index]
    for e in list(msp):
        b = box_of(e)
        if not b or not inside(b, frame, 1.0):
            msp.delete_entity(e)
    doc.saveas(copy)


def main(path):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    frames = []
    for e in msp.query("INSERT"):
        if e.dxf.layer != FRAME_LAYER:
            continue
        block = doc.blocks.get(e.dxf.name)
        outlines = [p for p in block.query("LWPOLYLINE")] if block else []
        if len(outlines) < 2:
            continue
        pts = list(outlines[1].get_points("xy"))
        s, x0, y0 = e.dxf.xscale, e.dxf.insert.x, e.dxf.insert.y
        border = (x0 + s * min(p[0] for p in pts), y0 + s * min(p[1] for p in pts),
                  x0 + s * max(p[0] for p in pts), y0 + s * max(p[1] for p in pts))
        whole = box_of(e)
        frames.append({"scale": s, "border": border, "whole": whole, "views": [], "notes": set()})
    for i, f in enumerate(frames):
        out("sheet", i, round(f["scale"], 4), *[round(v, 1) for v in f["border"]])

    def frame_of(b):
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        for i, f in enumerate(frames):
            w = f["whole"]
            if w and w[0] <= cx <= w[2] and w[1] <= cy <= w[3]:
                return i
        return -1

    # Scale notes written in model space on the title layer.
    for e in msp:
        if e.dxftype() in ("TEXT", "MTEXT") and e.dxf.layer == TITLE_LAYER and plain(e).startswith("1:"):
            b = box_of(e)
            if b:
                i = frame_of(b)
                if i >= 0:
                    frames[i]["notes"].add(plain(e).strip())
    for e in msp.query("INSERT"):
        if e.dxf.layer != "0":
            continue
        block = doc.blocks.get(e.dxf.name)
        if block is None:
            continue
        titles = [plain(t) for t in block if t.dxftype() in ("TEXT", "MTEXT") and t.dxf.layer == TITLE_LAYER]
        b = box_of(e)
        if not titles or not b:
            continue
        i = frame_of(b)
        if i < 0:
            continue
        f = frames[i]
        k = e.dxf.xscale
        title = titles[0]
        f["views"].append((title, b))
        n = f["scale"] / k
        written = abs(k - 1.0) < 1e-6 or ("1:%d" % round(n)) in f["notes"]
        out("view", i, title, round(k, 6), round(n, 3), int(written))
        for t in texts_of(e):
            h = text_height(t) / f["scale"]
            if plain(t).strip() and h < MIN_TEXT_MM - 1e-6:
                out("small", i, title, plain(t).strip()[:40], round(h, 3))
        if not inside(b, f["border"]):
            out("outside", i, title, *[round(v) for v in b])
        for d in block.query("DIMENSION"):
            try:
                measured = d.get_measurement()
            except Exception:  # angular and other kinds: not lengths
                continue
            if not isinstance(measured, (int, float)):
                continue
            factor = d.override().get("dimlfac", d.get_dim_style().dxf.get("dimlfac", 1.0))
            out("dim", i, title, round(measured * k * factor, 3), d.dxf.get("text", ""), round(measured * k, 3))
    for i, f in enumerate(frames):
        views = f["views"]
        for a in range(len(views)):
            for c in range(a + 1, len(views)):
                p, q = views[a][1], views[c][1]
                if p[0] < q[2] and q[0] < p[2] and p[1] < q[3] and q[1] < p[3]:
                    out("overlap", i, views[a][0], views[c][0])


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[2] == "--keep":
        keep_sheet(sys.argv[1], int(sys.argv[3]), sys.argv[4])
    else:
        main(sys.argv[1])
