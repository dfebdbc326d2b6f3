#!/usr/bin/python3
"""The bar audit of one export folder against the model's bars.

Usage: bar_audit.py MODEL.json FOLDER

MODEL.json is written by the test from the model (tests/support/BarAudit.h): per precast member
its kind, id, name, qualified name and storey, its bar groups, each with bars (kind, diameter in
mm, one entry a shape line: length in mm and weight in kg) and truss bars (type, five member
bars), and the console's lines. FOLDER is searched for every output this script knows, each read
here with a reader of its own, never with the program's writers:

- the Unitechnik production files (every folder named "pxml"): each file one member, its
  RODSTOCK records one bar piece each, diameter and length in whole millimetres;
- the rebar task books (*.xls, xlrd): a row a bar line of a member with its diameter, cutting
  length, count (times the storeys its floor stands for) and piece weight;
- the IFC files (*.ifc, web-ifc through tests/scripts/ifc/ifc_bars.js): an IfcReinforcingBar a
  model bar (its length the sum of its lines), the truss bars five each.

Checks, each disagreement one line "finding: WHAT: MEMBER: DETAIL":
- "no bars": a precast member with no bar and no console line naming it;
- "short bar": a bar piece shorter than the least length a bar of any kind needs (below);
- "unitechnik", "task book", "ifc": an output's bars of a member differ from the model's.
Last line "audited: ..." with what was read. Exit status 1 when something was found.
"""
import collections
import glob
import json
import math
import os
import subprocess
import sys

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


def member_label(m):
    return "%s %s (%s, storey %s)" % (m["kind"], m["qualified"] or m["name"], m["name"], m["storey"])


def pieces(m):
    """(diameter, length, weight) of every bar line of the member, trusses left out."""
    out = []
    for g in m["groups"]:
        for b in g["bars"]:
            for line in b["lines"]:
                out.append((round(b["diameter"]), line["length"], line["weight"]))
    return out


def ifc_bars(m):
    """(diameter, length) of every bar of the member as the IFC carries it: a bar with its lines
    summed, and the five member bars of every truss."""
    out = []
    for g in m["groups"]:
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


def compare(what, member, model, other, source):
    if not model and not other:
        return
    a, b = match(model, other)
    if a or b:
        find(what, member, "%d pieces in the model, %d in %s; only in the model: [%s]; only in %s: [%s]" %
             (len(model), len(other), source, describe(a), source, describe(b)))


# ---- the model --------------------------------------------------------------------------------

def audit_model(model):
    console = model["console"]
    for m in model["members"]:
        has = any(g["bars"] or g["trusses"] for g in m["groups"])
        if not has:
            names = [n for n in (m["qualified"], m["name"]) if n]
            if not any(any(n in line for n in names) for line in console):
                find("no bars", member_label(m), "the member has no bars and no console line names it")
        short = [(d, length) for d, length, _ in pieces(m) if length < LEAST_DIAMETERS * d]
        for g in m["groups"]:
            for t in g["trusses"]:
                for b in t["bars"]:
                    short += [(round(b["diameter"]), l["length"]) for l in b["lines"]
                              if l["length"] < LEAST_DIAMETERS * b["diameter"]]
        if short:
            find("short bar", member_label(m), "%d pieces shorter than %g d: [%s]" %
                 (len(short), LEAST_DIAMETERS, describe(sorted(short))))


# ---- Unitechnik -------------------------------------------------------------------------------

def unitechnik_bars(path):
    """The bar records of every element of one file: (element name, [(diameter, length)])."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    elements = []
    at = 0
    while at < len(lines):
        if lines[at] == b"SLABDATE":
            elements.append([lines[at + 2][0:15].decode("cp936").rstrip(" "), []])
        elif lines[at] == b"RODSTOCK":
            count = int(lines[at + 2][0:3])
            at += 3
            for _ in range(count):
                a, b = lines[at], lines[at + 1]
                at += 2
                elements[-1][1].append((int(a[27:30]), float(int(a[31:36]))))
                if b[30:33] == b"002":
                    at += 2
            continue
        at += 1
    return elements


def audit_unitechnik(model, folder, read):
    by_name = {}
    for m in model["members"]:
        if m["kind"] in ("panel", "wall"):
            by_name.setdefault(m["qualified"], m)
    for pxml in sorted(glob.glob(os.path.join(folder, "**", "pxml"), recursive=True)):
        for name in sorted(os.listdir(pxml)):
            path = os.path.join(pxml, name)
            read["unitechnik files"] += 1
            m = by_name.get(name)
            if m is None:
                find("unitechnik", name, "a production file of no precast member of the model")
                continue
            bars = []
            for _, records in unitechnik_bars(path):
                bars += records
            compare("unitechnik", member_label(m), [(d, length) for d, length, _ in pieces(m)], bars,
                    "the production file")


# ---- the rebar task books ---------------------------------------------------------------------

def audit_task_books(model, folder, read):
    import xlrd
    by_name = {}
    for m in model["members"]:
        by_name.setdefault(m["qualified"], m)
    for book in sorted(glob.glob(os.path.join(folder, "**", "*.xls"), recursive=True)):
        wb = xlrd.open_workbook(book)
        names = wb.sheet_names()
        if "弯箍机" not in names:
            continue
        read["task books"] += 1
        sheet = wb.sheet_by_name("弯箍机")
        rows = collections.OrderedDict()
        current = None
        for r in range(3, sheet.nrows):
            cells = [sheet.cell_value(r, c) for c in range(min(11, sheet.ncols))]
            if not any(str(c).strip() for c in cells):
                current = None
                continue
            if str(cells[1]).strip():
                current = str(cells[1]).strip()
                rows.setdefault(current, [])
            if current is None:
                find("task book", os.path.basename(book), "row %d lists a bar of no member" % (r + 1))
                continue
            rows[current].append(cells)
        for name, cells_list in rows.items():
            m = by_name.get(name)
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
            model_trusses = sum(len(g["trusses"]) for g in m["groups"])
            if trusses and trusses != model_trusses:
                find("task book", label, "%d truss pieces listed, %d trusses in the model" % (trusses, model_trusses))


# ---- IFC --------------------------------------------------------------------------------------

IFC_KINDS = {"IFCBEAM": "beam", "IFCCOLUMN": "column", "IFCWALL": "wall", "IFCSLAB": "panel",
             "IFCSTAIRFLIGHT": "flight"}


def audit_ifc(model, folder, read):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "ifc", "ifc_bars.js")
    for path in sorted(glob.glob(os.path.join(folder, "**", "*.ifc"), recursive=True)):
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
            bars = [(round(b["diameter"] * 1000), b["length"] * 1000) for b in e["bars"] if b["type"] != "ANCHORING"]
            by_kind[kind].append((e["name"], bars))
        for kind in sorted(set(IFC_KINDS.values())):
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
                    for i, (n, _) in enumerate(files):
                        if n == "梁-" + name or n.endswith("-" + name):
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


def main(model_file, folder):
    with open(model_file, encoding="utf-8") as f:
        model = json.load(f)
    read = collections.Counter()
    audit_model(model)
    audit_unitechnik(model, folder, read)
    audit_task_books(model, folder, read)
    audit_ifc(model, folder, read)
    for line in findings:
        print("finding: " + line)
    kinds = collections.Counter(m["kind"] for m in model["members"])
    print("audited: members %s; %s; findings %d" %
          (" ".join("%s %d" % kv for kv in sorted(kinds.items())),
           " ".join("%s %d" % kv for kv in sorted(read.items())), len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
