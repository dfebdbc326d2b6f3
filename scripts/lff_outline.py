"""LibreCAD fonts (.lff) from TrueType outlines: each glyph's outline flattened to polylines, the
way LibreCAD's own converted fonts hold them (its WenQuanYi Micro Hei among them). LibreCAD draws
a text in the .lff font named like the text's style."""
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
    for c in sorted(set(chars)):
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
        written += 1
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out)
    return written
