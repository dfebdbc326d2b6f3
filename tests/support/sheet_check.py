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
import math
import os
import re
import sys

import ezdxf
from ezdxf import bbox, disassemble

try:
    from fontTools.pens.boundsPen import BoundsPen
    from fontTools.ttLib import TTFont
except ImportError:  # no widths: tables are not measured
    TTFont = None

# The detail sheets' frames and the contents pages' frames.
FRAME_LAYERS = ("PC-图框", "PC-目录")
CJK = re.compile("[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]")


def box_of(e, cache):
    b = bbox.extents([e], cache=cache)
    if not b.has_data:
        return None
    return (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y)


TTF = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
TABLE_TEXT_LAYER, TABLE_BORDER_LAYER = "PC-text", "PC-表格线"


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


def table_overruns(doc, tol):
    widths = PrintedWidths()
    if not widths.font:
        return []
    # Texts on the Chinese text style print in WenQuanYi; the others in LibreCAD's "standard".
    plain = StrokeWidths("/usr/share/librecad/fonts/standard.lff")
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
