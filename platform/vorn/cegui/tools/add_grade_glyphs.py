#!/usr/bin/python3
"""Writes the GUI font: the first face of wqy-microhei with the four bar-grade symbols added.

Usage: add_grade_glyphs.py SOURCE.ttc|ttf OUTPUT.ttf

The symbols live in the private use area, U+E530 to U+E533, for the grades HPB300, HRB335,
HRB400 and HRB500. Each is a ring with a vertical stem through it; the grades after the first
carry one, two or three short cross bars on the stem, so that they stay apart at small sizes.
"""
import math
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FIRST_CODE_POINT = 0xE530
GRADES = ["HPB300", "HRB335", "HRB400", "HRB500"]


def ring(pen, cx, cy, r, clockwise):
    """A circle of 8 quadratic segments; TrueType fills clockwise outer contours."""
    steps = 8
    sign = -1 if clockwise else 1
    pts = []
    for i in range(steps):
        a = sign * 2 * math.pi * i / steps
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    # Off-curve control points at the corners of the circumscribed octagon.
    k = r / math.cos(math.pi / steps)
    ctrl = []
    for i in range(steps):
        a = sign * 2 * math.pi * (i + 0.5) / steps
        ctrl.append((cx + k * math.cos(a), cy + k * math.sin(a)))
    pen.moveTo(tuple(round(v) for v in pts[0]))
    for i in range(steps):
        nxt = pts[(i + 1) % steps]
        pen.qCurveTo(tuple(round(v) for v in ctrl[i]), tuple(round(v) for v in nxt))
    pen.closePath()


def box(pen, x0, y0, x1, y1):
    """A clockwise rectangle (y up)."""
    pen.moveTo((round(x0), round(y0)))
    pen.lineTo((round(x0), round(y1)))
    pen.lineTo((round(x1), round(y1)))
    pen.lineTo((round(x1), round(y0)))
    pen.closePath()


def grade_glyph(glyph_set, upm, ascent, bars):
    pen = TTGlyphPen(glyph_set)
    width = upm * 0.8
    cx = width / 2
    cy = ascent * 0.42
    r_out = upm * 0.30
    stroke = upm * 0.07
    ring(pen, cx, cy, r_out, clockwise=True)
    ring(pen, cx, cy, r_out - stroke, clockwise=False)
    half = stroke / 2
    box(pen, cx - half, cy - upm * 0.42, cx + half, cy + upm * 0.42)
    bar_half = upm * 0.14
    spacing = upm * 0.12
    first = cy - spacing * (bars - 1) / 2
    for i in range(bars):
        y = first + i * spacing
        box(pen, cx - bar_half, y - stroke * 0.35, cx + bar_half, y + stroke * 0.35)
    return pen.glyph(), round(width)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source, output = sys.argv[1], sys.argv[2]
    # Bounding boxes of the source's glyphs are kept as they are (recomputing all of wqy's takes
    # most of a minute); the new glyphs get theirs below and the maxima are raised if needed.
    if source.lower().endswith(".ttc"):
        font = TTFont(source, fontNumber=0, recalcBBoxes=False)
    else:
        font = TTFont(source, recalcBBoxes=False)
    upm = font["head"].unitsPerEm
    ascent = font["hhea"].ascent
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    order = list(font.getGlyphOrder())
    names = ["uni%04X" % (FIRST_CODE_POINT + i) for i in range(len(GRADES))]
    for name in names:
        if name in order:
            raise SystemExit("%s: the font already has %s" % (source, name))
    font.setGlyphOrder(order + names)
    glyf.glyphOrder = font.getGlyphOrder()
    for bars, name in enumerate(names):
        glyph, advance = grade_glyph(font.getGlyphSet(), upm, ascent, bars)
        glyph.recalcBounds(glyf)
        glyf[name] = glyph
        hmtx[name] = (advance, glyph.xMin)
        maxp = font["maxp"]
        maxp.maxPoints = max(maxp.maxPoints, len(glyph.coordinates))
        maxp.maxContours = max(maxp.maxContours, glyph.numberOfContours)
        if "vmtx" in font:
            font["vmtx"][name] = (upm, 0)
    for table in font["cmap"].tables:
        if table.isUnicode():
            for i, name in enumerate(names):
                table.cmap[FIRST_CODE_POINT + i] = name
    font.save(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
