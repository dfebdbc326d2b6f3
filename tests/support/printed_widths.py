#!/usr/bin/python3
"""Widths of texts as LibreCAD prints them: a text with Chinese characters in WenQuanYi Micro Hei
(the font the tests give LibreCAD, tests/support/lff_font.py), the others in LibreCAD's own
"standard" stroke font. Shared by the sheet readers."""
import math
import os
import re

try:
    from fontTools.pens.boundsPen import BoundsPen
    from fontTools.ttLib import TTFont
except ImportError:  # no widths: callers leave the measuring out
    TTFont = None

CJK = re.compile("[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]")
TTF = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
STANDARD_LFF = "/usr/share/librecad/fonts/standard.lff"


class PrintedWidths:
    """Widths of texts as LibreCAD prints them in its stroke font converted from WenQuanYi Micro Hei
    (tests/support/lff_font.py): capitals 9 units high, each glyph as wide as its outline reaches,
    3 units between glyphs, 6.75 for a blank."""

    def __init__(self):
        self.font = TTFont(TTF, fontNumber=0) if TTFont and os.path.exists(TTF) else None
        if self.font:
            self.cmap = self.font.getBestCmap()
            self.glyphs = self.font.getGlyphSet()
            self.cap = getattr(self.font["OS/2"], "sCapHeight", 0) or self.font["head"].unitsPerEm * 0.7
        self.known = {}

    def glyph(self, c):
        if c not in self.known:
            width = 9.0
            if c == " ":
                width = 6.75 - 3
            elif ord(c) in self.cmap:
                pen = BoundsPen(self.glyphs)
                self.glyphs[self.cmap[ord(c)]].draw(pen)
                width = pen.bounds[2] * 9.0 / self.cap if pen.bounds else 6.75 - 3
            self.known[c] = width
        return self.known[c]

    def of(self, line, height):
        """The printed width of one line of text of that character height."""
        if not line:
            return 0.0
        return (sum(self.glyph(c) for c in line) + 3.0 * (len(line) - 1)) * height / 9.0


class StrokeWidths:
    """Widths of texts as LibreCAD prints them in one of its own fonts (a .lff file): each glyph as
    wide as its polylines and arcs reach, references to other glyphs followed."""

    def __init__(self, path):
        self.glyphs, self.known = {}, {}
        self.spacing, self.blank = 3.0, 6.75
        if not os.path.exists(path):
            return
        code = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("# LetterSpacing:"):
                    self.spacing = float(line.split(":")[1])
                elif line.startswith("# WordSpacing:"):
                    self.blank = float(line.split(":")[1])
                elif line.startswith("["):
                    code = int(line[1:line.index("]")].lstrip("#"), 16)
                    self.glyphs[code] = []
                elif not line:
                    code = None
                elif code is not None and not line.startswith("#"):
                    self.glyphs[code].append(line)

    def reach(self, code, depth=0):
        right = 0.0
        for line in self.glyphs.get(code, []):
            if line.startswith("C"):
                if depth < 4:
                    right = max(right, self.reach(int(line[1:], 16), depth + 1))
                continue
            last = None
            for point in line.split(";"):
                parts = point.split(",")
                x, y = float(parts[0]), float(parts[1])
                right = max(right, x)
                bulge = next((float(v[1:]) for v in parts[2:] if v.startswith("A")), 0.0)
                if last and bulge:
                    # The arc from the last point: its points sampled along it.
                    (ax, ay), chord = last, math.hypot(x - last[0], y - last[1])
                    if chord > 0:
                        angle = 4 * math.atan(bulge)
                        radius = chord / (2 * math.sin(angle / 2))
                        mx, my = (ax + x) / 2, (ay + y) / 2
                        d = radius * math.cos(angle / 2)
                        cx, cy = mx - d * (y - ay) / chord, my + d * (x - ax) / chord
                        start = math.atan2(ay - cy, ax - cx)
                        for i in range(1, 16):
                            right = max(right, cx + abs(radius) * math.cos(start + angle * i / 16 * (1 if radius > 0 else -1)))
                last = (x, y)
        return right

    def glyph(self, c):
        if c not in self.known:
            self.known[c] = self.blank - self.spacing if c == " " else self.reach(ord(c)) if ord(c) in self.glyphs else 9.0
        return self.known[c]

    def of(self, line, height):
        if not line:
            return 0.0
        return (sum(self.glyph(c) for c in line) + self.spacing * (len(line) - 1)) * height / 9.0


class LineWidths:
    """Both fonts, each text measured in the one LibreCAD prints it in."""

    def __init__(self):
        self.chinese = PrintedWidths()
        self.plain = StrokeWidths(STANDARD_LFF)

    def usable(self):
        return self.chinese.font is not None

    def of(self, line, height):
        font = self.chinese if CJK.search(line) or not self.plain.glyphs else self.plain
        return font.of(line, height)
