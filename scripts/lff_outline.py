"""LibreCAD fonts (.lff) from TrueType outlines: each glyph's outline flattened to polylines, the
way LibreCAD's own converted fonts hold them (its WenQuanYi Micro Hei among them). LibreCAD draws
a text in the .lff font named like the text's style. The program's own bar-grade symbols, which no
TrueType font has, are added as strokes."""
import math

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


# The bar-grade symbols our drawings write in the private use area (HPB300, HRB335, HRB400,
# HRB500): a ring with a vertical stem through it, the grades after the first with one, two or
# three short cross bars on the stem, drawn like the GUI font's (platform/vorn/cegui/tools/
# add_grade_glyphs.py) in strokes along the middle of its outlines.
FIRST_GRADE_CODE = 0xE530
GRADE_COUNT = 4
RING_STEPS = 24


def grade_glyph_lines(bars):
    """The polylines of the grade symbol with `bars` cross bars, on the grid of CAP_HEIGHT."""
    em = CAP_HEIGHT / 0.7
    cx = em * 0.4
    cy = CAP_HEIGHT * 0.5
    stroke = em * 0.07
    r = em * 0.30 - stroke / 2
    ring = [(cx + r * math.cos(2 * math.pi * i / RING_STEPS), cy + r * math.sin(2 * math.pi * i / RING_STEPS))
            for i in range(RING_STEPS + 1)]
    lines = [ring, [(cx, cy - em * 0.42), (cx, cy + em * 0.42)]]
    half = em * 0.14
    spacing = em * 0.12
    first = cy - spacing * (bars - 1) / 2
    for i in range(bars):
        y = first + i * spacing
        lines.append([(cx - half, y), (cx + half, y)])
    return lines


def program_glyphs():
    """The glyphs of the program's own characters, by code point."""
    return {FIRST_GRADE_CODE + bars: grade_glyph_lines(bars) for bars in range(GRADE_COUNT)}


def drawing_texts(path):
    """Every TEXT's and MTEXT's plain text of a DXF drawing, in all its blocks and layouts."""
    import ezdxf

    doc = ezdxf.readfile(path)
    for layout in doc.blocks:
        for e in layout:
            t = e.dxftype()
            if t == "TEXT":
                yield e.dxf.text
            elif t == "MTEXT":
                yield e.plain_text()


def write_lff(ttf, index, chars, out):
    """Writes the glyphs the font at `index` of the TrueType file `ttf` has for `chars` into the
    LibreCAD font `out`, a temporary file renamed over it. Returns the number of glyphs written."""
    import os

    font = TTFont(ttf, fontNumber=index, lazy=True)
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
    written = 0
    own = program_glyphs()
    for c in sorted(set(chars) | set(chr(code) for code in own)):
        code = ord(c)
        if code in own:
            polys = own[code]
        elif code < 0x21 or code not in cmap:
            continue
        else:
            pen = Flattener(glyphs, scale)
            glyphs[cmap[code]].draw(pen)
            pen._flush()
            polys = pen.lines
        if not polys:
            continue
        lines.append("[%04x] %s" % (code, c))
        for poly in polys:
            lines.append(";".join("%.3g,%.3g" % p for p in poly))
        lines.append("")
        written += 1
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out)
    return written
