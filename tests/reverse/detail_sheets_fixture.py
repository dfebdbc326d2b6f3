# Writes slab detail sheets as a DXF with ezdxf, and a JSON sidecar of everything it drew (in the
# drawing's millimetres, y up): A3 frames at 1:20 with a component table in 15G366-1 layout, a
# rebar table of its own on the second sheet and one stacked under the component table on the
# third, and a drawing view with outline, truss and bar lines and a leader note on every sheet.
#   detail_sheets_fixture.py OUT.dxf OUT.json [rows]
# With "rows" the sheets lie in two rows out of reading order: the first sheet right in the lower
# row, the second alone in the upper row, the third left in the lower row.
import json
import sys

import ezdxf

out_dxf, out_json = sys.argv[1], sys.argv[2]
in_rows = len(sys.argv) > 3 and sys.argv[3] == "rows"
doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("图框", "表格", "轮廓", "桁架", "底筋", "文字", "引注"):
    doc.layers.add(name)

sidecar = {"sheets": [], "ranges": []}
TEXT_HEIGHT = 100.0


def table(x0, ytop, widths, row_height, rows):
    """A ruled table hanging from (x0, ytop): the border as one closed polyline, one line per inner
    rule, a left-aligned text in each cell. Returns the cells, top row first."""
    width = sum(widths)
    height = row_height * len(rows)
    msp.add_lwpolyline([(x0, ytop), (x0 + width, ytop), (x0 + width, ytop - height), (x0, ytop - height)],
                       close=True, dxfattribs={"layer": "表格"})
    for r in range(1, len(rows)):
        y = ytop - row_height * r
        msp.add_line((x0, y), (x0 + width, y), dxfattribs={"layer": "表格"})
    x = x0
    for w in widths[:-1]:
        x += w
        msp.add_line((x, ytop), (x, ytop - height), dxfattribs={"layer": "表格"})
    cells = []
    for r, row in enumerate(rows):
        top = ytop - row_height * r
        x = x0
        out_row = []
        for c, text in enumerate(row):
            w = widths[c]
            msp.add_text(text, height=TEXT_HEIGHT, dxfattribs={"layer": "文字"}).set_placement(
                (x + 0.1 * w, top - row_height + 0.3 * row_height))
            out_row.append({"rect": [x, top - row_height, x + w, top], "text": text})
            x += w
        cells.append(out_row)
    return {"rect": [x0, ytop - height, x0 + width, ytop], "rows": cells}


for s in range(3):
    X0, Y0 = ((9000.0, 0.0), (0.0, 7000.0), (0.0, 0.0))[s] if in_rows else (s * 9000.0, 0.0)
    msp.add_lwpolyline([(X0, Y0), (X0 + 8400, Y0), (X0 + 8400, Y0 + 5940), (X0, Y0 + 5940)], close=True,
                       dxfattribs={"layer": "图框"})
    sheet = {"frame": [X0, Y0, X0 + 8400, Y0 + 5940], "tables": []}
    component = [["构件编号", "规格", "数量"],
                 ["DBD67-36%d0-2" % (s + 1), "3600*2000*(60+70)", "1"],
                 ["混凝土", "C30", "m3"]]
    if s == 2:
        # A stacked table: the rebar table drawn on in the same border, below the component
        # table; the run splits it at the second head.
        both = table(X0 + 5000, Y0 + 5400, [1000, 1400, 600], 300,
                     component + [["编号", "规格", "根数"], ["1", "%%13212@150", "10"], ["2", "%%1326", "4"]])
        for part in (both["rows"][:3], both["rows"][3:]):
            sheet["tables"].append({"rect": [part[-1][0]["rect"][0], part[-1][0]["rect"][1],
                                             part[0][-1]["rect"][2], part[0][0]["rect"][3]], "rows": part})
    else:
        sheet["tables"].append(table(X0 + 5000, Y0 + 5400, [1000, 1400, 600], 300, component))
    if s == 0:
        # A key-value block read by columns: its key column is marked as a vertical head.
        kv = table(X0 + 5000, Y0 + 1900, [1000, 1000], 300, [["板厚", "130"], ["重量", "1.2"], ["体积", "0.48"]])
        kv["transposed"] = True
        kv["rows"] = [[row[0] for row in kv["rows"]], [row[1] for row in kv["rows"]]]
        sheet["tables"].append(kv)
        sidecar["ranges"].append({"kind": 1, "box": [X0 + 4980, Y0 + 980, X0 + 5990, Y0 + 1920]})
    if s == 1:
        sheet["tables"].append(table(X0 + 5000, Y0 + 3800, [600, 1400, 600], 300,
                                     [["编号", "规格", "根数"], ["1", "%%13210@200", "12"],
                                      ["2", "%%1328", "6"]]))
        # A multi-component table: several components of the same drawing, marked by a head
        # range of its own (range kind 6, head kind 5).
        multi = table(X0 + 5000, Y0 + 1900, [1000, 800, 600], 300,
                      [["板号", "块数", "所在楼层"], ["DBD1", "2", "3F"], ["DBD2", "1", "4F"]])
        multi["multi"] = True
        sheet["tables"].append(multi)
        sidecar["ranges"].append({"kind": 6, "box": [X0 + 4980, Y0 + 1580, X0 + 7420, Y0 + 1920]})
    # The view: outline, a truss line, a bar line, a leader note above the outline.
    msp.add_lwpolyline([(X0 + 800, Y0 + 1200), (X0 + 4400, Y0 + 1200), (X0 + 4400, Y0 + 3200), (X0 + 800, Y0 + 3200)],
                       close=True, dxfattribs={"layer": "轮廓"})
    msp.add_line((X0 + 1000, Y0 + 2200), (X0 + 4200, Y0 + 2200), dxfattribs={"layer": "桁架"})
    msp.add_line((X0 + 900, Y0 + 1500), (X0 + 4300, Y0 + 1500), dxfattribs={"layer": "底筋"})
    msp.add_text("A80", height=TEXT_HEIGHT, dxfattribs={"layer": "引注"}).set_placement((X0 + 2000, Y0 + 3220))
    sidecar["sheets"].append(sheet)

# Head ranges: the component table's head row on the first sheet (kind 1), the rebar table's on
# the second (kind 2), and the key column of the key-value block (kind 1, vertical); boxes in the
# drawing's millimetres (minX, minY, maxX, maxY). A key-value block's rows are listed as read:
# the keys, then the values.
first = sidecar["sheets"][0]["tables"][0]["rows"][0]
sidecar["ranges"].insert(0, {"kind": 1, "box": [first[0]["rect"][0] - 20, first[0]["rect"][1] - 20,
                                              first[-1]["rect"][2] + 20, first[0]["rect"][3] + 20]})
rebar = sidecar["sheets"][1]["tables"][1]["rows"][0]
sidecar["ranges"].append({"kind": 2, "box": [rebar[0]["rect"][0] - 20, rebar[0]["rect"][1] - 20,
                                              rebar[-1]["rect"][2] + 20, rebar[0]["rect"][3] + 20]})
doc.saveas(out_dxf)
with open(out_json, "w", encoding="utf-8") as f:
    json.dump(sidecar, f, ensure_ascii=False)

# The same as plain lines on standard output for the test: SHEET box, TABLE box, CELL row column
# box text, RANGE kind box.
for sheet in sidecar["sheets"]:
    print("SHEET %.3f %.3f %.3f %.3f" % tuple(sheet["frame"]))
    for t in sheet["tables"]:
        kind = "KVTABLE" if t.get("transposed") else "MTABLE" if t.get("multi") else "TABLE"
        print("%s %.3f %.3f %.3f %.3f" % ((kind,) + tuple(t["rect"])))
        for r, row in enumerate(t["rows"]):
            for c, cell in enumerate(row):
                print("CELL %d %d %.3f %.3f %.3f %.3f %s" % ((r, c) + tuple(cell["rect"]) + (cell["text"],)))
for rng in sidecar["ranges"]:
    print("RANGE %d %.3f %.3f %.3f %.3f" % ((rng["kind"],) + tuple(rng["box"])))
