#!/usr/bin/python3
"""Reads the views of a drawing's detail sheets with ezdxf, as a draughtsman checks a sheet's
scales: one "key<TAB>values" line per finding, for the tests to compare.
  sheet    number, the sheet's scale n of 1:n (the frame insert's scale) and the drawing border
           inside its frame (the frame block's second outline: min x, min y, max x, max y)
  view     sheet number, title, the view insert's scale k, the view's scale sheet scale / k and
           whether the sheet writes "1:<that scale>" (1 or 0; a view at the sheet's own scale is
           written by the title block)
  small    sheet number, view title, text, its height on paper (mm) under 1.8; a dimension's text
           ("dimension" and its written text, "<>" for the measured one) counts with the
           smaller of DIMTXT x DIMSCALE and its block's text
  overlap  sheet number, the titles of two views whose boxes overlap
  outside  sheet number, view title and its box, for a view reaching past the drawing border
  dim      sheet number, view title, the length a reader recomputes (measurement in the drawing
           times the linear factor of the dimension), the text written on it ("" when none) and
           the length measured in the drawing (what a reader ignoring the factor prints)
  textover sheet number ("contents N" for a contents page, "drawing" for a drawing without
           either), then for each of two texts that print over each other: its text and
           where it stands (the view title, "dim" added for a dimension's text, or its layer
           outside views), then the middle of their common part (drawing units). Texts are
           boxed as printed: TEXT and MTEXT with their height, width factor, alignment, rotation
           and lines, as wide as LibreCAD prints them (tests/support/printed_widths.py); a
           dimension's text as its block holds it, or at its text position when it has no block.
           Boxes that overlap by less than 0.2 mm on paper are apart; the captions of a frame's
           template are not compared with each other (the template's own layout).
Views are the model-space inserts on layer "0" of blocks that hold a title on "PC-图名".
Argument: the drawing. With "--keep N COPY" after it, nothing is printed and COPY is written: the
drawing with only the model-space entities of sheet N (those whose box lies in its frame), for a
print of that one sheet at a legible size."""
import math
import sys

import ezdxf
from ezdxf import bbox
from ezdxf.math import Vec2

from printed_widths import LineWidths

FRAME_LAYER, TITLE_LAYER, CONTENTS_LAYER = "PC-图框", "PC-图名", "PC-目录"
MIN_TEXT_MM = 1.8
OVERLAP_MM = 0.2
MTEXT_LINE_STEP = 5.0 / 3.0  # baseline to baseline, in character heights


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


def text_boxes(e, widths):
    """The boxes (four corners each, one a line) of a TEXT or MTEXT as printed, in the coordinates
    of the entity."""
    if e.dxftype() == "TEXT":
        text, h = e.dxf.text, e.dxf.height
        if not text.strip() or h <= 0:
            return []
        angle = math.radians(e.dxf.get("rotation", 0.0))
        u = Vec2(math.cos(angle), math.sin(angle))
        v = u.orthogonal()
        w = widths.of(text, h) * e.dxf.get("width", 1.0)
        halign, valign = e.dxf.get("halign", 0), e.dxf.get("valign", 0)
        start = Vec2(e.dxf.insert)
        if halign or valign:
            at = Vec2(e.dxf.get("align_point", e.dxf.insert))
            if halign in (3, 5):  # aligned, fit: from the insert to the align point
                w = (at - start).magnitude
            else:
                shift = {0: 0.0, 1: 0.5, 2: 1.0, 4: 0.5}.get(halign, 0.0)
                lift = {0: 0.0, 1: 0.0, 2: 0.5, 3: 1.0}.get(valign, 0.0)
                if halign == 4:
                    lift = 0.5
                start = at - u * (w * shift) - v * (h * lift)
        return [(start, start + u * w, start + u * w + v * h, start + v * h)]
    lines = [line for line in e.plain_text().split("\n")]
    h = e.dxf.char_height
    if not "".join(lines).strip() or h <= 0:
        return []
    angle = math.radians(e.get_rotation())
    u = Vec2(math.cos(angle), math.sin(angle))
    v = u.orthogonal()
    step = h * MTEXT_LINE_STEP * e.dxf.get("line_spacing_factor", 1.0)
    whole = h + step * (len(lines) - 1)
    attach = e.dxf.get("attachment_point", 1)
    row, column = (attach - 1) // 3, (attach - 1) % 3
    top = Vec2(e.dxf.insert) + v * (whole * row / 2.0)
    out = []
    for i, line in enumerate(lines):
        if not line.strip():
            continue
        w = widths.of(line, h)
        start = top - v * (h + step * i) - u * (w * column / 2.0)
        out.append((start, start + u * w, start + u * w + v * h, start + v * h))
    return out


def drawn_texts(entities, where, widths, depth=0):
    """(text, where, boxes) of every text the entities print, inserts and dimensions expanded;
    where is the view title the text stands in ("dim" added inside a dimension), else its layer."""
    for e in entities:
        kind = e.dxftype()
        if kind in ("TEXT", "MTEXT"):
            boxes = text_boxes(e, widths)
            if boxes:
                yield plain(e).strip().replace("\n", " "), where or e.dxf.layer, boxes
        elif kind == "INSERT" and depth < 8:
            yield from drawn_texts(e.virtual_entities(), where, widths, depth + 1)
        elif kind == "DIMENSION" and depth < 8:
            inner = (where + " " if where else "") + "dim"
            try:
                parts = list(e.virtual_entities())
            except Exception:  # a dimension ezdxf cannot render: its text position below
                parts = []
            if any(p.dxftype() in ("TEXT", "MTEXT") for p in parts):
                yield from drawn_texts(parts, inner, widths, depth + 1)
            elif e.dxf.hasattr("text_midpoint"):
                yield from dimension_text_at_its_point(e, inner, widths)


def dimension_text_at_its_point(d, where, widths):
    """A dimension without a block: its text as a reader writes it, centred on its text position,
    along the dimension line, DIMTXT x DIMSCALE high."""
    try:
        value = d.get_measurement()
    except Exception:
        return
    if not isinstance(value, (int, float)):
        return
    over = d.override()
    style = d.get_dim_style().dxf
    factor = over.get("dimlfac", style.get("dimlfac", 1.0))
    h = over.get("dimtxt", style.get("dimtxt", 2.5)) * over.get("dimscale", style.get("dimscale", 1.0))
    text = d.dxf.get("text", "")
    if text in ("", "<>"):
        text = "%d" % round(value * factor)
    angle = math.radians(d.dxf.get("angle", 0.0))
    u = Vec2(math.cos(angle), math.sin(angle))
    v = u.orthogonal()
    w = widths.of(text, h)
    c = Vec2(d.dxf.text_midpoint)
    start = c - u * (w / 2) - v * (h / 2)
    yield text, where, [(start, start + u * w, start + u * w + v * h, start + v * h)]


def overlap_depth(p, q):
    """How far two convex quadrilaterals reach into each other (0 when apart): the smallest
    overlap of their projections over the sides' normals."""
    depth = float("inf")
    for poly in (p, q):
        for i in range(4):
            edge = poly[(i + 1) % 4] - poly[i]
            if edge.magnitude < 1e-12:
                continue
            n = edge.orthogonal().normalize()
            a = [n.dot(c) for c in p]
            b = [n.dot(c) for c in q]
            d = min(max(a), max(b)) - max(min(a), min(b))
            if d <= 0:
                return 0.0
            depth = min(depth, d)
    return depth


def texts_over_texts(texts, scale):
    """Pairs of texts of one sheet whose boxes reach into each other by more than OVERLAP_MM on
    paper (the sheet's scale given), or, without a scale, by more than a fifteenth of the smaller
    height: (first, second, middle of the common part). Two captions of a template are left out."""
    items = []
    for n, (text, where, boxes, template) in enumerate(texts):
        for b in boxes:
            h = min((b[3] - b[0]).magnitude, (b[1] - b[0]).magnitude)
            items.append((min(c.x for c in b), max(c.x for c in b), min(c.y for c in b), max(c.y for c in b), n, b, h))
    items.sort(key=lambda i: i[0])
    found = {}
    for a in range(len(items)):
        x0, x1, y0, y1, n, b, h = items[a]
        for c in range(a + 1, len(items)):
            u0, u1, v0, v1, m, q, g = items[c]
            if u0 >= x1:
                break
            key = (min(n, m), max(n, m))
            if m == n or v0 >= y1 or y0 >= v1 or key in found or (texts[n][3] and texts[m][3]):
                continue
            tol = OVERLAP_MM * scale if scale else min(h, g) / 15.0
            if overlap_depth(b, q) > tol:
                found[key] = Vec2((max(x0, u0) + min(x1, u1)) / 2, (max(y0, v0) + min(y1, v1)) / 2)
    return [(texts[n], texts[m], mid) for (n, m), mid in sorted(found.items())]


def check_texts(doc, msp, frames, widths):
    """textover lines of every sheet, every contents page (as "contents N") and, in a drawing
    without either (plans, BOM overviews), of the whole drawing (as "drawing"). The captions the
    frame's template block draws are its own layout, compared with the rest but not with each
    other."""
    areas = [("%d" % i, f["whole"], f["scale"]) for i, f in enumerate(frames)]
    pages = [box_of(e) for e in msp.query("INSERT") if e.dxf.layer == CONTENTS_LAYER]
    areas += [("contents %d" % i, b, None) for i, b in enumerate(p for p in pages if p)]
    titles = {}
    for e in msp.query("INSERT"):
        block = doc.blocks.get(e.dxf.name) if e.dxf.layer == "0" else None
        if block is not None:
            named = [plain(t) for t in block if t.dxftype() in ("TEXT", "MTEXT") and t.dxf.layer == TITLE_LAYER]
            if named:
                titles[id(e)] = named[0]
    texts = [[] for _ in areas] if areas else [[]]
    for e in msp:
        where = titles.get(id(e), "")
        template = e.dxftype() == "INSERT" and e.dxf.layer in (FRAME_LAYER, CONTENTS_LAYER)
        for text, at, boxes in drawn_texts([e], where, widths):
            if not areas:
                texts[0].append((text, at, boxes, template))
                continue
            xs = [c.x for b in boxes for c in b]
            ys = [c.y for b in boxes for c in b]
            cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
            for n, (_, w, _) in enumerate(areas):
                if w and w[0] <= cx <= w[2] and w[1] <= cy <= w[3]:
                    texts[n].append((text, at, boxes, template))
                    break
    for n, found in enumerate(texts):
        name, _, scale = areas[n] if areas else ("drawing", None, None)
        for (t1, w1, _, _), (t2, w2, _, _), mid in texts_over_texts(found, scale):
            out("textover", name, t1[:40], w1, t2[:40], w2, round(mid.x), round(mid.y))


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
            # Its text as a reader that draws dimensions itself prints it (DIMTXT x DIMSCALE) and as
            # the dimension's block holds it, both shrunk with the view.
            over, style = d.override(), d.get_dim_style().dxf
            sizes = [over.get("dimtxt", style.get("dimtxt", 2.5)) * over.get("dimscale", style.get("dimscale", 1.0))]
            drawn = d.get_geometry_block()
            if drawn is not None:
                sizes += [text_height(t) for t in drawn if t.dxftype() in ("TEXT", "MTEXT") and plain(t).strip()]
            h = min(sizes) * k / f["scale"]
            if h < MIN_TEXT_MM - 1e-6:
                out("small", i, title, "dimension " + (d.dxf.get("text", "") or "<>"), round(h, 3))
            try:
                measured = d.get_measurement()
            except Exception:  # angular and other kinds: not lengths
                continue
            if not isinstance(measured, (int, float)):
                continue
            factor = d.override().get("dimlfac", d.get_dim_style().dxf.get("dimlfac", 1.0))
            out("dim", i, title, round(measured * k * factor, 3), d.dxf.get("text", ""), round(measured * k, 3))
    widths = LineWidths()
    if widths.usable():
        check_texts(doc, msp, frames, widths)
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
