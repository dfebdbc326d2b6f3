#!/usr/bin/python3
"""Writes a LibreCAD font (.lff) holding the glyphs of a TrueType font that the given drawings'
texts use: each outline flattened to polylines, the way LibreCAD's own converted fonts hold
them (its WenQuanYi Micro Hei among them). LibreCAD draws a text in the .lff font named like the
text's style; the tests give the printed drawings this font in a font folder of their own.
Arguments: the TrueType file, the font's index in it, the .lff to write, then the drawings."""
import sys

import ezdxf
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

# LibreCAD's fonts are drawn on a grid where capitals stand 9 units high.
CAP_HEIGHT = 9.0
CURVE_STEPS = 4


class Flattener(BasePen):
    def __init__(self, glyphs, scale):
        super().__init__(glyphs)
        self.scale = scale
        self.lines = []
        self.current = []

    def _point(self, p):
        return (p[0] * self.scale, p[1] * self.scale)

    def _moveTo(self, p):
        self._flush()
        self.current = [self._point(p)]

    def _lineTo(self, p):
        self.current.append(self._point(p))

    def _curveToOne(self, p1, p2, p3):
        p0 = self._getCurrentPoint()
        for i in range(1, CURVE_STEPS + 1):
            t = i / CURVE_STEPS
            u = 1 - t
            x = u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0]
            y = u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1]
            self.current.append(self._point((x, y)))

    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        for i in range(1, CURVE_STEPS + 1):
            t = i / CURVE_STEPS
            u = 1 - t
            x = u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0]
            y = u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]
            self.current.append(self._point((x, y)))

    def _closePath(self):
        if self.current:
            self.current.append(self.current[0])
        self._flush()

    def _endPath(self):
        self._flush()

    def _flush(self):
        if len(self.current) > 1:
            self.lines.append(self.current)
        self.current = []


def texts_of(path):
    doc = ezdxf.readfile(path)
    for layout in doc.blocks:
        for e in layout:
            t = e.dxftype()
            if t == "TEXT":
                yield e.dxf.text
            elif t == "MTEXT":
                yield e.plain_text()


def main():
    ttf, index, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    chars = set(chr(c) for c in range(0x21, 0x7F))
    for drawing in sys.argv[4:]:
        for text in texts_of(drawing):
            chars.update(text)
    font = TTFont(ttf, fontNumber=index)
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    os2 = font["OS/2"]
    cap = getattr(os2, "sCapHeight", 0) or font["head"].unitsPerEm * 0.7
    scale = CAP_HEIGHT / cap
    lines = [
        "# Format:            LibreCAD Font 1",
        "# Name:              " + font["name"].getDebugName(1),
        "# Encoding:          UTF-8",
        "# LetterSpacing:     3",
        "# WordSpacing:       6.75",
        "# LineSpacingFactor: 1",
        "",
    ]
    for c in sorted(chars):
        code = ord(c)
        if code < 0x21 or code not in cmap:
            continue
        pen = Flattener(glyphs, scale)
        glyphs[cmap[code]].draw(pen)
        pen._flush()
        if not pen.lines:
            continue
        lines.append("[%04x] %s" % (code, c))
        for poly in pen.lines:
            lines.append(";".join("%.3g,%.3g" % p for p in poly))
        lines.append("")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


main()
