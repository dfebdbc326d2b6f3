#!/usr/bin/python3
"""The bar audit of an export's files against the model's bars.

Usage: bar_audit.py MODEL.json PATH...

MODEL.json is written by the test from the model (tests/support/BarAudit.h): per precast member
its kind, id, name, qualified name and storey, its bar groups, each with bars (kind, diameter in
mm, one entry a shape line: length in mm and weight in kg) and truss bars (type, five member
bars), and the console's lines. Each PATH, a folder searched through or a file, gives the
outputs this script knows, each read with a reader of its own, never with the program's writers:

- the Unitechnik production files (every folder named "pxml"): each file one member, its
  RODSTOCK records one bar piece each, diameter and length in whole millimetres;
- the rebar task books (*.xls, xlrd): a row a bar line of a member with its diameter, cutting
  length, count (times the storeys its floor stands for) and piece weight;
- the IFC files (*.ifc, web-ifc through tests/scripts/ifc/ifc_bars.js): an IfcReinforcingBar a
  model bar (its length the sum of its lines), the truss bars five each;
- the data-export workbooks (*.xlsx with a sheet "BOM表", openpyxl): a block a group of identical
  members, a row a bar line with its diameter, single length and count per member;
- the detail sheets (*.dxf, python3-ezdxf): the bar table ("钢筋明细表" and the wall's) of every
  sheet with its count, diameter, single length and weight, the truss table of the slab sheets,
  each sheet's members named in its title block; and the overviews' cutting lists, a member's
  rows under its name.
The workbooks and sheets list lifting rings and loops with the embedded parts, so they are left
out there.

Checks, each disagreement one line "finding: WHAT: MEMBER: DETAIL":
- "no bars": a precast member with no bar and no console line naming it;
- "short bar": a bar piece shorter than the least length a bar of any kind needs (below);
- "unitechnik", "task book", "data book", "sheet", "overview", "ifc": an output's bars of a
  member differ from the model's.
Last line "audited: ..." with what was read. Exit status 1 when something was found.
"""
import collections
import glob
import json
import math
import os
import subprocess
import sys

ROOTS = []


def outputs(pattern):
    """The files of the given roots that match the pattern ("*.ifc"), or the folders named so
    ("pxml")."""
    import fnmatch
    found = []
    for root in ROOTS:
        if os.path.isdir(root):
            if fnmatch.fnmatch(os.path.basename(root.rstrip("/")), pattern):
                found.append(root)
            found += glob.glob(os.path.join(root, "**", pattern), recursive=True)
        elif fnmatch.fnmatch(os.path.basename(root), pattern):
            found.append(root)
    return sorted(set(found))

# The shortest piece any bar can be: a grouted sleeve takes 8 d of the bar; anchorage lengths
# (15 d and more) and hooks (a 135-degree hook's 10 d straight end on both ends of a tie) need
# more. A piece below 8 d cannot be a bar of any kind.
LEAST_DIAMETERS = 8.0
# Lengths in the outputs are whole millimetres, rounded or cut.
LENGTH_TOLERANCE = 1.0
# Weights are printed with three decimals.
WEIGHT_TOLERANCE = 0.0015

findings = []


def find(what, member, detail):
    findings.append("%s: %s: %s" % (what, member, detail))


# Ring kinds (lifting rings and loops): one ring is one piece bent from its lines together.
RING_KINDS = (4096, 8192, 0x4000)


def member_label(m):
    return "%s %s (id %s, storey %s)" % (m["kind"], m["qualified"] or m["name"], m["id"], m["storeyNumber"])


def bar_groups(m):
    return [g for g in m["groups"] if not g.get("parts")]


def pieces(m, lifting=True):
    """(diameter, length, weight) of every piece the factory cuts for the member's bars: a line
    of a bar each, a ring whole; without `lifting`, the lifting rings and loops left out;
    trusses left out."""
    out = []
    for g in bar_groups(m):
        if g.get("lifting") and not lifting:
            continue
        for b in g["bars"]:
            d = round(b["diameter"])
            if b["kind"] in RING_KINDS:
                if b["lines"]:
                    out.append((d, sum(l["length"] for l in b["lines"]), sum(l["weight"] for l in b["lines"])))
                continue
            for line in b["lines"]:
                out.append((d, line["length"], line["weight"]))
    return out


def truss_runs(m):
    return sum(t.get("runs", 1) for g in bar_groups(m) for t in g["trusses"])


def ifc_bars(m):
    """(diameter, length) of every bar of the member as the IFC carries it: a bar with its lines
    summed, and the five member bars of every truss."""
    out = []
    for g in bar_groups(m):
        for b in g["bars"]:
            out.append((round(b["diameter"]), sum(l["length"] for l in b["lines"])))
        for t in g["trusses"]:
            for b in t["bars"]:
                out.append((round(b["diameter"]), sum(l["length"] for l in b["lines"])))
    return out


def match(model, other, tolerance=LENGTH_TOLERANCE):
    """Pairs the (diameter, length) lists by diameter, lengths within the tolerance; returns the
    pieces of each side left without a partner."""
    left_model, left_other = [], []
    by_d = collections.defaultdict(lambda: ([], []))
    for d, length in model:
        by_d[d][0].append(length)
    for d, length in other:
        by_d[d][1].append(length)
    for d, (a, b) in sorted(by_d.items()):
        a.sort()
        b.sort()
        i = j = 0
        while i < len(a) and j < len(b):
            if abs(a[i] - b[j]) <= tolerance:
                i += 1
                j += 1
            elif a[i] < b[j]:
                left_model.append((d, a[i]))
                i += 1
            else:
                left_other.append((d, b[j]))
                j += 1
        left_model += [(d, x) for x in a[i:]]
        left_other += [(d, x) for x in b[j:]]
    return left_model, left_other


def describe(pieces_list, limit=6):
    shown = ", ".join("d%d L%g" % (d, round(length, 1)) for d, length in pieces_list[:limit])
    return shown + (" and %d more" % (len(pieces_list) - limit) if len(pieces_list) > limit else "")


def compare(what, member, model, other, source, tolerance=LENGTH_TOLERANCE):
    if not model and not other:
        return
    a, b = match(model, other, tolerance)
    if a or b:
        find(what, member, "%d pieces in the model, %d in %s; only in the model: [%s]; only in %s: [%s]" %
             (len(model), len(other), source, describe(a), source, describe(b)))


# ---- members by the names the outputs give them ----------------------------------------------

KIND_WORDS = (("楼梯", "flight"), ("板", "panel"), ("梁", "beam"), ("柱", "column"), ("墙", "wall"))


def kind_of_path(path):
    """The member kind an output is written for, from the word of its file name or, failing
    that, of the nearest folder that has one ("出图-梁", "KVTASample-墙-数据导出.xlsx")."""
    parts = path.split(os.sep)
    for part in reversed(parts):
        for word, kind in KIND_WORDS:
            if word in part:
                return kind
    return None


def named(model, kinds, name):
    """The members of the kinds an output's name can stand for: the member's own name, or, where
    two storeys share it, the storey's number and the kind's prefix before it ("2PCQ-1")."""
    import re
    out = []
    for m in model["members"]:
        q = m["qualified"]
        if not q or (kinds and m["kind"] not in kinds):
            continue
        if name == q or re.fullmatch(r"%d[A-Za-z]*-?%s" % (m["storeyNumber"], re.escape(q)), name):
            out.append(m)
    return out


def pick(candidates, model_pieces, other, tolerance=LENGTH_TOLERANCE):
    """Of the members an output's name can stand for, the one whose pieces agree with the
    output's, else the one with the fewest pieces apart."""
    best, left = None, None
    for m in candidates:
        a, b = match(model_pieces(m), other, tolerance)
        if best is None or len(a) + len(b) < left:
            best, left = m, len(a) + len(b)
        if not a and not b:
            break
    return best


# ---- the model --------------------------------------------------------------------------------

def audit_model(model):
    console = model["console"]
    for m in model["members"]:
        has = any(g["bars"] or g["trusses"] for g in bar_groups(m))
        if not has:
            # A note about the member's bars: a console line on bars ("钢筋") naming the member
            # by its name as a word of its own ("2PCZ-3" names 3 of storey 2).
            import re
            names = [n for n in (m["qualified"], m["name"]) if n]
            words = [re.compile(r"(?<![0-9A-Za-z])%s(?![0-9A-Za-z])" % re.escape(n)) for n in names]
            if not any("钢筋" in line and any(w.search(line) for w in words) for line in console):
                find("no bars", member_label(m), "the member has no bars and no console line names it")
        short = [(d, length) for d, length, _ in pieces(m) if length < LEAST_DIAMETERS * d]
        for g in bar_groups(m):
            for t in g["trusses"]:
                for b in t["bars"]:
                    short += [(round(b["diameter"]), l["length"]) for l in b["lines"]
                              if l["length"] < LEAST_DIAMETERS * b["diameter"]]
        if short:
            find("short bar", member_label(m), "%d pieces shorter than %g d: [%s]" %
                 (len(short), LEAST_DIAMETERS, describe(sorted(short))))


# ---- Unitechnik -------------------------------------------------------------------------------

def legs_of(bending):
    """The straight legs and bend angles of a bending line "01 NN LLLLL +AAA ..."."""
    fields = bending.decode("ascii").split()
    count = int(fields[1])
    legs, angles = [], []
    for k in range(count):
        legs.append(int(fields[2 + 2 * k]))
        angles.append(int(fields[3 + 2 * k]))
    return legs, angles


# A bar is bent round a pin of 5 bar radii: the centre line runs on an arc of 2.5 d.
BEND_RADIUS_DIAMETERS = 2.5


def unitechnik_bars(path):
    """The bar records of every element of one file: (element name, [(diameter, length)]). A
    slab panel's bent bar gives as its length the extent of its straight outline; what is cut is
    its legs and the arcs of its bends, which this reader adds up."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    elements = []
    at = 0
    shell = None
    while at < len(lines):
        if lines[at] == b"HEADER__":
            shell = lines[at + 2][41:43]
        elif lines[at] == b"SLABDATE":
            elements.append([lines[at + 2][0:15].decode("cp936").rstrip(" "), []])
        elif lines[at] == b"RODSTOCK":
            count = int(lines[at + 2][0:3])
            at += 3
            for _ in range(count):
                a, b = lines[at], lines[at + 1]
                at += 2
                d = int(a[27:30])
                length = float(int(a[31:36]))
                if b[30:33] == b"002":
                    legs, angles = legs_of(lines[at + 1])
                    at += 2
                    if shell == b"00":
                        length = sum(legs) + sum(math.radians(abs(x)) * BEND_RADIUS_DIAMETERS * d for x in angles)
                elements[-1][1].append((d, length))
            continue
        at += 1
    return elements


def audit_unitechnik(model, read):
    for pxml in outputs("pxml"):
        kind = kind_of_path(pxml)
        kinds = (kind,) if kind else ("panel", "wall")
        for name in sorted(os.listdir(pxml)):
            path = os.path.join(pxml, name)
            read["unitechnik files"] += 1
            bars = []
            for _, records in unitechnik_bars(path):
                bars += records
            cut = lambda m: [(d, length) for d, length, _ in pieces(m)]
            # Leg lengths are whole millimetres and bend angles multiples of 5 degrees.
            m = pick(named(model, kinds, name), cut, bars, 3.0)
            if m is None:
                find("unitechnik", name, "a production file of no precast member of the model")
                continue
            compare("unitechnik", member_label(m), cut(m), bars, "the production file", tolerance=3.0)


def audit_task_books(model, read):
    import xlrd
    for book in outputs("*.xls"):
        kind = kind_of_path(book)
        kinds = (kind,) if kind else ("panel", "wall")
        wb = xlrd.open_workbook(book)
        names = wb.sheet_names()
        if "弯箍机" not in names:
            continue
        read["task books"] += 1
        sheet = wb.sheet_by_name("弯箍机")
        # A member's rows follow its name, given on its first row; an empty row ends them.
        rows = []
        current = None
        for r in range(3, sheet.nrows):
            cells = [sheet.cell_value(r, c) for c in range(min(11, sheet.ncols))]
            if not any(str(c).strip() for c in cells):
                current = None
                continue
            if str(cells[1]).strip():
                current = (str(cells[1]).strip(), [])
                rows.append(current)
            if current is None:
                find("task book", os.path.basename(book), "row %d lists a bar of no member" % (r + 1))
                continue
            current[1].append(cells)
        for name, cells_list in rows:
            quick = []
            for cells in cells_list:
                try:
                    if str(cells[2]).strip() != "桁架":
                        quick.append((int(float(cells[3])), float(cells[7]), int(float(cells[8]))))
                except ValueError:
                    pass
            candidates = named(model, kinds, name)
            per = max(1, int(candidates[0]["storeys"])) if candidates else 1
            m = pick(candidates, lambda m: [(d, length) for d, length, _ in pieces(m)],
                     [(d, length) for d, length, count in quick for _ in range(count // per)])
            if m is None:
                find("task book", name, "%s lists a member the model does not have" % os.path.basename(book))
                continue
            label = member_label(m)
            storeys = max(1, int(m["storeys"]))
            listed, trusses = [], 0
            model_pieces = pieces(m)
            weights = {}
            for d, length, weight in model_pieces:
                weights.setdefault((d, round(length)), weight)
            for cells in cells_list:
                try:
                    count = int(float(cells[8]))
                    length = float(cells[7])
                except ValueError:
                    find("task book", label, "a row without a number in its length or count: %r" % (cells,))
                    continue
                if count % storeys:
                    find("task book", label, "count %d is not a multiple of the %d storeys" % (count, storeys))
                if str(cells[2]).strip() == "桁架":
                    trusses += count // storeys
                    continue
                d = int(float(cells[3]))
                listed += [(d, length)] * (count // storeys)
                w = weights.get((d, round(length)))
                if w is not None and abs(float(cells[9]) - w) > WEIGHT_TOLERANCE:
                    find("task book", label, "piece weight %s of d%d L%g, the model's %.4f" % (cells[9], d, length, w))
                total = float(cells[10])
                if abs(total - float(cells[9]) * count) > WEIGHT_TOLERANCE * max(1, count):
                    find("task book", label, "total weight %s is not %s x %d" % (cells[10], cells[9], count))
            compare("task book", label, [(d, length) for d, length, _ in model_pieces], listed,
                    os.path.basename(book))
            if trusses != truss_runs(m):
                find("task book", label, "%d truss pieces listed, %d truss runs in the model" % (trusses, truss_runs(m)))


# ---- the data-export workbooks ------------------------------------------------------------------

def audit_data_books(model, read):
    """The bill-of-materials blocks of the data-export books (*.xlsx, openpyxl): a block a group of
    identical members, its header naming them after the last "|", then a row a bar line with its
    diameter, single length in mm and count per member; trusses by their type in the first
    column; the embedded parts' table after the bars."""
    import openpyxl
    import re
    truss_type = re.compile(r"^[AB]_?\d+$")
    for book in outputs("*.xlsx"):
        kind = kind_of_path(book)
        kinds = (kind,) if kind else ()

        def block_is_panel(block):
            return kind == "panel" or any(m["kind"] == "panel" for n in block["names"] for m in named(model, kinds, n))
        wb = openpyxl.load_workbook(book, data_only=True)
        for ws in wb.worksheets:
            if ws.title != "BOM表":
                continue
            read["data books"] += 1
            blocks = []
            mode = None
            for row in ws.iter_rows(min_row=2, values_only=True):
                cells = list(row) + [None] * 11
                first = str(cells[0]) if cells[0] is not None else ""
                if "|" in first and cells[4] is not None and str(cells[4]).startswith("构件数量"):
                    names = [n.strip() for n in first.rsplit("|", 1)[1].split("\n") if n.strip()]
                    weight = None
                    m = re.search(r"([0-9.]+)kg", str(cells[5] or ""))
                    if m:
                        weight = float(m.group(1))
                    blocks.append({"names": names, "rows": [], "trusses": 0, "trussParts": [], "weight": weight,
                                   "extraWeight": 0.0})
                    mode = None
                    continue
                if first == "钢筋类型":
                    mode = "bars"
                    continue
                if first == "预埋编号":
                    mode = "parts"
                    continue
                if mode != "bars" or not blocks or not first:
                    continue
                count = int(cells[5])
                # A truss is one row of its type (the diameter column then holds its type), or,
                # split into its parts, a row of its top chord under its type and rows of its
                # webs and bottom chords.
                if truss_type.match(first) or first in ("腹筋", "下弦"):
                    if isinstance(cells[2], (int, float)):
                        blocks[-1]["trussParts"] += [(int(cells[2]), float(cells[4]))] * count
                    if truss_type.match(first):
                        blocks[-1]["trusses"] += count
                    continue
                # The slab books add two stiffeners a lifting point of the trusses from the
                # panel's setting; the model holds no bars for them.
                if first == "吊点加强筋" and block_is_panel(blocks[-1]):
                    # The weight column holds the weight of all the block's members' bars of
                    # the row: one member's share is its count over the total count.
                    blocks[-1]["extraWeight"] += float(cells[9]) * float(cells[5]) / max(1.0, float(cells[6]))
                    continue
                blocks[-1]["rows"].append((int(float(cells[2])), float(cells[4]), count))
            for block in blocks:
                listed = []
                for d, length, count in block["rows"]:
                    listed += [(d, length)] * count
                for name in block["names"]:
                    members = named(model, kinds, name)
                    if not members:
                        find("data book", name, "%s lists a member the model does not have" % os.path.basename(book))
                        continue
                    m = pick(members, lambda m: [(d, length) for d, length, _ in pieces(m, lifting=False)] +
                             ([(round(b["diameter"]), l["length"]) for g in bar_groups(m) for t in g["trusses"]
                               for b in t["bars"] for l in b["lines"]] if block["trussParts"] else []),
                             listed + block["trussParts"])
                    label = member_label(m)
                    # The books list lifting rings and loops with the embedded parts, by their type.
                    model_pieces = pieces(m, lifting=False)
                    truss_pieces = [(round(b["diameter"]), l["length"]) for g in bar_groups(m) for t in g["trusses"]
                                    for b in t["bars"] for l in b["lines"]]
                    compare("data book", label, [(d, length) for d, length, _ in model_pieces] +
                            (truss_pieces if block["trussParts"] else []),
                            listed + block["trussParts"], os.path.basename(book))
                    if block["trusses"] != truss_runs(m):
                        find("data book", label, "%d truss pieces listed, %d truss runs in the model" %
                             (block["trusses"], truss_runs(m)))
                    total = sum(w for _, _, w in model_pieces) + block["extraWeight"]
                    if block["weight"] is not None and abs(block["weight"] - total) > WEIGHT_TOLERANCE * max(
                            1, len(model_pieces)):
                        find("data book", label, "bar weight %.3f kg printed, the model's bars weigh %.3f kg" %
                             (block["weight"], total))


# ---- the detail sheets ------------------------------------------------------------------------

def sheet_texts(doc):
    """Every text of the model space with its insertion point, blocks' texts included where they
    are inserted."""
    out = []

    def walk(entities):
        for e in entities:
            kind = e.dxftype()
            if kind == "INSERT":
                try:
                    walk(e.virtual_entities())
                except Exception:
                    pass
            elif kind in ("TEXT", "MTEXT"):
                text = e.plain_text() if kind == "MTEXT" else e.dxf.text
                out.append((text, float(e.dxf.insert.x), float(e.dxf.insert.y), e.dxf.layer))

    walk(doc.modelspace())
    return out


def sheet_frames(doc):
    """The sheets' frames as boxes (x0, y0, x1, y1); the two halves of a wall's sheet, side by
    side, one box."""
    from ezdxf import bbox
    boxes = []
    for e in doc.modelspace():
        if e.dxftype() == "INSERT" and e.dxf.name == "tz_template" and e.dxf.layer == "PC-图框":
            ext = bbox.extents([e])
            boxes.append([ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y])
    boxes.sort(key=lambda b: (b[1], b[0]))
    joined = []
    for b in boxes:
        if joined and abs(joined[-1][1] - b[1]) < 1 and abs(joined[-1][3] - b[3]) < 1 and abs(joined[-1][2] - b[0]) < 1:
            joined[-1][2] = b[2]
        else:
            joined.append(b)
    return joined


def number_in(text):
    import re
    m = re.search(r"\d+(\.\d+)?", text or "")
    return float(m.group(0)) if m else None


def table_rows(texts, header, columns):
    """The rows under a table's header: for each text of the first column below it, the texts
    at the same height in the header's columns (a heading found with its lines run together); the
    table ends at the first row without a count."""
    x0, y0 = header[1], header[2]
    heads = [t for t in texts if abs(t[2] - y0) < 2 and 0 <= t[1] - x0 < 8000]
    where = {}
    for name, test in columns.items():
        for t in heads:
            # A heading broken into lines ("单根\n长度\n(mm)") reads as its words run together.
            if test(t[0].replace("\n", "")):
                where[name] = t[1]
                break
    if len(where) != len(columns):
        return None
    first = sorted([t for t in texts if abs(t[1] - x0) < 2 and t[2] < y0 - 1], key=lambda t: -t[2])
    rows = []
    for t in first:
        cells = {}
        for name, x in where.items():
            found = [c for c in texts if abs(c[1] - x) < 2 and abs(c[2] - t[2]) < 3]
            cells[name] = found[0][0] if found else None
        cells["first"] = t[0]
        rows.append(cells)
    return rows


def overview_rows(doc, texts):
    """The member blocks of an overview's cutting list: under the heading "构件名称", a member's
    name in a cell merged over its rows (its borders the table's lines across that column), and
    per row its mark, bar size ("规格"), single length, count and single weight. Returns
    [(member name, [(diameter, length, count, weight)])]."""
    heads = [t for t in texts if t[0] == "构件名称"]
    if not heads:
        return []
    lines = []
    for e in doc.modelspace():
        if e.dxftype() == "LINE" and e.dxf.layer == "PC-表格线":
            a, b = e.dxf.start, e.dxf.end
            if abs(a.y - b.y) < 0.5:
                lines.append((min(a.x, b.x), max(a.x, b.x), a.y))
    blocks = []
    for head in heads:
        row = [t for t in texts if abs(t[2] - head[2]) < 2 and -1000 < t[1] - head[1] < 10000]
        where = {}
        for t in row:
            if t[0] == "规格":
                where["spec"] = t[1]
            elif t[0] in ("尺寸(MM)", "单根长度(MM)"):
                where["length"] = t[1]
            elif t[0] == "数量":
                where["count"] = t[1]
            elif t[0] in ("单根重(kg)", "单根重量(kg)"):
                where["weight"] = t[1]
            elif t[0] == "单位":
                where["unit"] = t[1]
        if not all(k in where for k in ("spec", "length", "count")):
            continue
        x = head[1]
        # The borders across the name column below the heading, top down.
        borders = sorted({round(y, 1) for x0, x1, y in lines if x0 < x - 1 and x1 > x + 1 and y < head[2]},
                         reverse=True)
        names = [t for t in texts if abs(t[1] - x) < 2 and t[2] < head[2] - 1 and t[0] and t[0] != "构件名称"]
        specs = [t for t in texts if abs(t[1] - where["spec"]) < 2 and t[2] < head[2] - 1]
        for name in names:
            upper = [y for y in borders if y > name[2]]
            lower = [y for y in borders if y < name[2]]
            if not upper or not lower:
                continue
            top, bottom = min(upper), max(lower)
            rows = []
            for spec in specs:
                if not (bottom < spec[2] < top):
                    continue
                d = number_in(spec[0])
                cells = {}
                for key in ("length", "count", "weight", "unit"):
                    if key in where:
                        found = [t for t in texts if abs(t[1] - where[key]) < 2 and abs(t[2] - spec[2]) < 3]
                        cells[key] = found[0][0] if found else None
                if "unit" in where and cells.get("unit") != "根":
                    continue
                length, count = number_in(cells.get("length")), number_in(cells.get("count"))
                if d is None or length is None or count is None:
                    continue
                rows.append((int(d), length, int(count), number_in(cells.get("weight"))))
            blocks.append((name[0], rows))
    return blocks


def audit_sheets(model, read):
    import ezdxf
    import re
    # A table's cell may print its text on several lines ("钢筋\n编号"): read as one (table_rows
    # reads the column headings so).
    flat = lambda s: (s or "").replace("\n", "")
    bar_columns = {
        "count": lambda s: s == "数量",
        "spec": lambda s: s == "规格",
        "length": lambda s: s.startswith("单根长度"),
        "weight": lambda s: s.startswith("单根重量"),
    }
    truss_columns = {"count": lambda s: s == "道数", "length": lambda s: s.startswith("单道长度")}
    slab_columns = {"spec": lambda s: s == "钢筋规格", "length": lambda s: s.startswith("单根长")}
    for path in outputs("*.dxf"):
        doc = ezdxf.readfile(path)
        frames = sheet_frames(doc)
        texts = sheet_texts(doc)
        kind = kind_of_path(path)
        kinds = (kind,) if kind else ()
        cut = lambda m: [(d, length) for d, length, _ in pieces(m, lifting=False)]
        for name, rows in overview_rows(doc, texts):
            listed = []
            for d, length, count, _ in rows:
                listed += [(d, length)] * count
            m = pick(named(model, kinds, name), cut, listed)
            if m is None:
                continue
            read["members in overviews"] += 1
            compare("overview", member_label(m), [(d, length) for d, length, _ in pieces(m, lifting=False)], listed,
                    "the overview %s" % os.path.basename(path))
        if not frames:
            continue
        read["sheets"] += len(frames)
        for x0, y0, x1, y1 in frames:
            inside = [t for t in texts if x0 <= t[1] <= x1 and y0 <= t[2] <= y1]
            names = []
            for t in inside:
                if t[3] == "PC-textName":
                    for n in t[0].replace("配筋图", " ").split():
                        # A run of numbers is written as its ends: "1PCLL-1~5".
                        run = re.fullmatch(r"(.*?)(\d+)~(\d+)", n)
                        if run and int(run.group(2)) <= int(run.group(3)) <= int(run.group(2)) + 999:
                            names += [run.group(1) + str(k) for k in range(int(run.group(2)), int(run.group(3)) + 1)]
                        elif n:
                            names.append(n)
            if not names:
                continue
            listed, weights, trusses, tables = [], [], [], 0
            for header in [t for t in inside if flat(t[0]) == "编号"]:
                rows = table_rows(inside, header, bar_columns)
                if rows is None:
                    continue
                tables += 1
                for r in rows:
                    count, d = number_in(r["count"]), number_in(r["spec"])
                    length, weight = number_in(r["length"]), number_in(r["weight"])
                    if count is None or d is None or length is None:
                        break
                    listed += [(int(d), length)] * int(count)
                    if weight is not None:
                        weights.append((int(d), length, weight, r["first"]))
            # The slab sheets' bar table: the count before the grade's sign and the diameter in
            # one cell ("18⌀10"), the single length beside it.
            for header in [t for t in inside if flat(t[0]) == "钢筋编号"]:
                rows = table_rows(inside, header, slab_columns)
                if rows is None:
                    continue
                tables += 1
                for r in rows:
                    size = re.match(r"\s*(\d+)\D+(\d+)\s*$", r["spec"] or "")
                    length = number_in(r["length"])
                    if not size or length is None:
                        break
                    # The stiffeners at the trusses' lifting points come from the panel's
                    # setting; the model holds no bars for them.
                    if flat(r["first"]) == "吊点加强筋":
                        continue
                    listed += [(int(size.group(2)), length)] * int(size.group(1))
            for header in [t for t in inside if flat(t[0]) == "桁架钢筋规格"]:
                rows = table_rows(inside, header, truss_columns)
                for r in rows or []:
                    count, length = number_in(r["count"]), number_in(r["length"])
                    if count is None or length is None:
                        break
                    trusses += [length] * int(count)
            if not tables and not trusses:
                continue
            read["sheet tables"] += tables + (1 if trusses else 0)
            runs_of = lambda m: [(0, l["length"]) for g in bar_groups(m) for t in g["trusses"] for l in
                                 (t["bars"][0]["lines"] if t["bars"] else [])]
            members = []
            for n in names:
                shown = (lambda m: cut(m) + runs_of(m)) if tables else runs_of
                m = pick(named(model, kinds, n), shown, (listed if tables else []) + [(0, x) for x in trusses])
                if m is None:
                    find("sheet", n, "%s names a member the model does not have" % os.path.basename(path))
                else:
                    members.append(m)
            for m in members:
                read["members on sheets"] += 1
                label = member_label(m)
                model_pieces = pieces(m, lifting=False)
                where = "the sheet of %s" % os.path.basename(path)
                if tables:
                    compare("sheet", label, cut(m), listed, where)
                    by_piece = {}
                    for d, length, w in model_pieces:
                        by_piece.setdefault((d, round(length)), w)
                    for d, length, w, mark in weights:
                        mw = by_piece.get((d, round(length)))
                        if mw is not None and abs(mw - w) > WEIGHT_TOLERANCE:
                            find("sheet", label, "bar %s d%d L%g weighs %.3f kg on %s, %.4f kg in the model" %
                                 (mark, d, length, w, where, mw))
                runs = [l["length"] for g in bar_groups(m) for t in g["trusses"] for l in
                        (t["bars"][0]["lines"] if t["bars"] else [])]
                if trusses or runs:
                    compare("sheet", label, [(0, x) for x in runs], [(0, x) for x in trusses], where + " (truss runs)")


# ---- IFC --------------------------------------------------------------------------------------

IFC_KINDS = {"IFCBEAM": "beam", "IFCCOLUMN": "column", "IFCWALL": "wall", "IFCSLAB": "panel",
             "IFCSTAIRFLIGHT": "flight"}


def audit_ifc(model, read):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "ifc", "ifc_bars.js")
    for path in outputs("*.ifc"):
        run = subprocess.run(["/usr/bin/node", script, path], capture_output=True)
        if run.returncode != 0:
            find("ifc", os.path.basename(path), "web-ifc could not read it: %s" % run.stderr.decode()[:400])
            continue
        read["ifc files"] += 1
        elements = json.loads(run.stdout.decode())["elements"]
        # The file's bars by element kind: each element's (diameter, length) pieces in mm.
        by_kind = collections.defaultdict(list)
        for e in elements:
            kind = IFC_KINDS.get(e["type"])
            if kind is None:
                find("ifc", e["name"] or "(no element)", "%d bars under an element of type %r" %
                     (len(e["bars"]), e["type"]))
                continue
            bars = [(round(b["diameter"] * 1000), b["length"] * 1000) for b in e["bars"]
                    if b["type"] != "ANCHORING" and b["diameter"] is not None and b["length"] is not None]
            by_kind[kind].append((e["name"], bars))
        for kind in sorted(set(IFC_KINDS.values())):
            # Only the kinds whose bars the export was asked for: a file without any bar of a
            # kind does not carry that kind's bars.
            if not any(bars for _, bars in by_kind.get(kind, [])):
                continue
            members = [m for m in model["members"] if m["kind"] == kind]
            files = list(by_kind.get(kind, []))
            # Beams and panels carry their member's name; the others are numbered by storey and
            # order, so they are paired with the model's members by their bars.
            unmatched = []
            for m in members:
                want = ifc_bars(m)
                name = m["qualified"]
                pick = None
                if name and kind in ("beam", "panel"):
                    # Names may repeat over the storeys: the element of the name whose bars agree.
                    for i, (n, bars) in enumerate(files):
                        if n == "梁-" + name or n.endswith("-" + name):
                            if pick is None:
                                pick = i
                            a, b = match(want, bars)
                            if not a and not b:
                                pick = i
                                break
                if pick is None and kind not in ("beam", "panel"):
                    for i, (_, bars) in enumerate(files):
                        a, b = match(want, bars)
                        if not a and not b:
                            pick = i
                            break
                if pick is None:
                    unmatched.append(m)
                    continue
                _, bars = files.pop(pick)
                compare("ifc", member_label(m), want, bars, "the IFC file")
            for m in unmatched:
                want = ifc_bars(m)
                if not want:
                    continue
                find("ifc", member_label(m), "no element of the IFC file carries its %d bars [%s]" %
                     (len(want), describe(sorted(want))))
            for n, bars in files:
                find("ifc", n, "an element whose %d bars [%s] are no precast member's of the model" %
                     (len(bars), describe(sorted(bars))))


def main(model_file, roots):
    ROOTS.extend(roots)
    with open(model_file, encoding="utf-8") as f:
        model = json.load(f)
    read = collections.Counter()
    audit_model(model)
    audit_unitechnik(model, read)
    audit_task_books(model, read)
    audit_data_books(model, read)
    audit_sheets(model, read)
    audit_ifc(model, read)
    for line in findings:
        print("finding: " + line)
    kinds = collections.Counter(m["kind"] for m in model["members"])
    print("audited: members %s; %s; findings %d" %
          (" ".join("%s %d" % kv for kv in sorted(kinds.items())),
           " ".join("%s %d" % kv for kv in sorted(read.items())), len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1], sys.argv[2:]))
    except Exception:
        import traceback
        traceback.print_exc()
        sys.exit(2)
