#!/usr/bin/python3
"""Reads the front views of a drawing's wall sheets with ezdxf, as a draughtsman looks for a
wall's length on them: one "front<TAB>sheet<TAB>names<TAB>lengths" line per view titled
"正视图", where sheet numbers the sheets (a frame, or two frames side by side, in the file's
order), names are the member names written on the sheet (layer "PC-textName", separated by
spaces) and lengths the horizontal dimensions of the view (comma separated, drawing units, as a
reader recomputes them with the dimension's linear factor; a written text goes instead of the
measure when it reads as a number). The view is drawn in model space at the sheet's own size: its
concrete is the insert on layer "墙主体" right above its title, and its dimensions are those
whose measured points lie over that outline's width (a row's reach past it included) between the
title and a little above the outline. A front view without an outline above it prints "front"
with the lengths "none".
Argument: the drawing."""
import sys

import ezdxf
from ezdxf import bbox

FRAME_LAYER, TITLE_LAYER, NAME_LAYER, BODY_LAYER = "PC-图框", "PC-图名", "PC-textName", "墙主体"
REACH = 600.0  # drawing units past the outline where a row's measured points may lie


def plain(e):
    return e.plain_text() if e.dxftype() == "MTEXT" else e.dxf.text


def main(path):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    frames = []
    for e in msp.query("INSERT"):
        if e.dxf.layer == FRAME_LAYER:
            b = bbox.extents([e])
            if b.has_data:
                frames.append([b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y])
    frames.sort(key=lambda f: (f[1], f[0]))
    sheets = []
    for f in frames:
        last = sheets[-1] if sheets else None
        if last and abs(last[1] - f[1]) < 1 and abs(last[3] - f[3]) < 1 and abs(last[2] - f[0]) < 1:
            last[2] = f[2]
        else:
            sheets.append(list(f))

    def sheet_of(x, y):
        for i, s in enumerate(sheets):
            if s[0] <= x <= s[2] and s[1] <= y <= s[3]:
                return i
        return -1

    names = {}
    for e in msp.query("MTEXT TEXT"):
        if e.dxf.layer != NAME_LAYER:
            continue
        i = sheet_of(e.dxf.insert.x, e.dxf.insert.y)
        if i >= 0:
            names.setdefault(i, set()).update(plain(e).split())
    bodies = []
    for e in msp.query("INSERT"):
        if e.dxf.layer == BODY_LAYER:
            b = bbox.extents([e])
            if b.has_data:
                bodies.append(b)
    dims = list(msp.query("DIMENSION"))
    for t in msp.query("MTEXT TEXT"):
        if t.dxf.layer != TITLE_LAYER or plain(t).strip() != "正视图":
            continue
        p = t.dxf.insert
        i = sheet_of(p.x, p.y)
        label = " ".join(sorted(names.get(i, set())))
        above = [b for b in bodies if b.extmin.x - 1 <= p.x <= b.extmax.x + 1 and b.extmin.y > p.y]
        if not above:
            print("\t".join(["front", str(i), label, "none"]))
            continue
        b = min(above, key=lambda b: b.extmin.y - p.y)
        lengths = []
        for d in dims:
            if d.dimtype not in (0, 1):  # linear and aligned dimensions only
                continue
            a, c = d.dxf.defpoint2, d.dxf.defpoint3
            if not all(b.extmin.x - REACH <= q.x <= b.extmax.x + REACH and p.y <= q.y <= b.extmax.y + REACH
                       for q in (a, c)):
                continue
            angle = d.dxf.get("angle", 0.0) % 180.0
            if min(angle, 180.0 - angle) > 0.5:
                continue
            text = d.dxf.get("text", "")
            try:
                lengths.append(float(text))
                continue
            except ValueError:
                pass
            factor = d.override().get("dimlfac", d.get_dim_style().dxf.get("dimlfac", 1.0))
            lengths.append(abs(c.x - a.x) * factor)
        print("\t".join(["front", str(i), label, ",".join("%.1f" % v for v in lengths) or "none"]))


if __name__ == "__main__":
    main(sys.argv[1])
