# Writes slab detail sheets as a DXF with ezdxf and prints a sidecar of what it drew and what a
# recognition run is to read from it (drawing units are the model's millimetres, y up). Each sheet:
# a name under a naming range, a component table, a rebar table with lengths and a bar sketch with
# its length labels in the processing-size cell, a truss-bar table whose size-and-length cells read
# "A80 3400" and "A80，3400", an embedded-part table, a formwork plan and a reinforcement plan of a
# 3600 x 2000 panel with one opening, two truss girders, a V lifting symbol on the first girder of
# the formwork plan, 8 and 10 mm bars drawn as double lines with gaps narrower than the bar (one
# 10 mm bar with three end strokes, the other with two), a mark with a bent leader, dots where it
# crosses the bars and a straight tick between them, a mark in a circle with a straight leader,
# and two sections 60 deep. Two sheets: YB-01 drawn first in the lower row, YB-02 in the upper row.
#   panel_plans_fixture.py OUT.dxf
#
# Sidecar lines, sheets in the order the run is to give them (reading order):
#   SHEET name minX minY maxX maxY        the frame, and the sheet's number from its naming range
#   RANGE kind minX minY maxX maxY        a range to assign (0 naming, 1-4 table heads)
#   REBAR mark count diameterMm unitLengthMm sketched   rebar rows in table order
#   SHAPE mark code... ; lengthMm...      the rebuilt formula of a sketched row
#   TRUSS mark name unitLengthMm count    truss-bar rows in table order
#   EMBED name type count                 embedded-part rows
#   SLAB view minX minY maxX maxY         the slab outline of the formwork (0) or reinforcement
#   OPENING view minX minY maxX maxY      plan (1), and its opening
#   TRUSSBOX view minX minY maxX maxY     the box of a truss girder's lines in that plan
#   BAR diameterMm x0 y0 x1 y1 end0 end1 cx0 cy0 cx1 cy1
#                                         a bar of the reinforcement plan, its end kinds at
#                                         (x0, y0) and (x1, y1): 1 straight, 3 hook at 90 degrees;
#                                         its line's crossings with the slab outline
#   TARGETS mark count                    marked places on the mark's leaders (dots; a tick is none)
#   LIFT x y                              lifting point drawn in the formwork plan
#   THICK mm                              slab thickness from the wide section
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("图框", "表格", "轮廓", "桁架", "底筋", "文字", "引注", "标注"):
    doc.layers.add(name)
H = 100.0
listing = {}


def text(s, x, y, layer="文字", height=H):
    msp.add_text(s, height=height, dxfattribs={"layer": layer}).set_placement((x, y))


def table(x0, ytop, widths, rows, rh=300.0):
    """A ruled table; a cell given as a callable draws itself into its box (x0, y0, x1, y1)."""
    w = sum(widths)
    msp.add_lwpolyline([(x0, ytop), (x0 + w, ytop), (x0 + w, ytop - rh * len(rows)), (x0, ytop - rh * len(rows))],
                       close=True, dxfattribs={"layer": "表格"})
    for r in range(1, len(rows)):
        msp.add_line((x0, ytop - rh * r), (x0 + w, ytop - rh * r), dxfattribs={"layer": "表格"})
    x = x0
    for cw in widths[:-1]:
        x += cw
        msp.add_line((x, ytop), (x, ytop - rh * len(rows)), dxfattribs={"layer": "表格"})
    for r, row in enumerate(rows):
        x = x0
        for c, s in enumerate(row):
            if callable(s):
                s(x, ytop - rh * (r + 1), x + widths[c], ytop - rh * r)
            elif s:
                text(s, x + 0.1 * widths[c], ytop - rh * (r + 1) + 0.3 * rh)
            x += widths[c]
    return (x0, ytop - rh, x0 + w, ytop)  # head row box


def l_bar_sketch(x0, y0, x1, y1):
    # An L bar: a leg of 1500 along the row and one of 300 up, labelled beside each leg.
    msp.add_lwpolyline([(x0 + 300, y0 + 240), (x0 + 300, y0 + 60), (x0 + 1100, y0 + 60)],
                       dxfattribs={"layer": "标注"})
    text("1500", x0 + 700, y0 + 100, height=60)
    text("300", x0 + 220, y0 + 150, height=60)


def plan(out, x0, y0, bars):
    view = 1 if bars else 0
    out.append("SLAB %d %.1f %.1f %.1f %.1f" % (view, x0, y0, x0 + 3600, y0 + 2000))
    out.append("OPENING %d %.1f %.1f %.1f %.1f" % (view, x0 + 1500, y0 + 800, x0 + 1900, y0 + 1100))
    msp.add_lwpolyline([(x0, y0), (x0 + 3600, y0), (x0 + 3600, y0 + 2000), (x0, y0 + 2000)], close=True,
                       dxfattribs={"layer": "轮廓"})
    msp.add_lwpolyline([(x0 + 1500, y0 + 800), (x0 + 1900, y0 + 800), (x0 + 1900, y0 + 1100), (x0 + 1500, y0 + 1100)],
                       close=True, dxfattribs={"layer": "轮廓"})
    for yc in (500, 1500):
        for dy in (-40, 0, 40):
            msp.add_line((x0 + 100, y0 + yc + dy), (x0 + 3500, y0 + yc + dy), dxfattribs={"layer": "桁架"})
        out.append("TRUSSBOX %d %.1f %.1f %.1f %.1f" % (view, x0 + 100, y0 + yc - 40, x0 + 3500, y0 + yc + 40))
    if not bars:
        # A V lifting symbol on the first girder's axis at x 900.
        ax, ay = x0 + 900, y0 + 500
        for dx in (-50, 50):
            msp.add_line((ax + dx, ay - 87), (ax, ay), dxfattribs={"layer": "标注"})
        msp.add_line((ax - 50, ay - 87), (ax + 50, ay - 87), dxfattribs={"layer": "标注"})
        out.append("LIFT %.1f %.1f" % (ax, ay))
        return
    # 8 mm bars along x at y 300 and 1300, each in two pieces with a 5 mm gap.
    for yb in (300, 1300):
        for xa, xb in ((x0 + 50, x0 + 2000), (x0 + 2005, x0 + 3550)):
            for s in (-4, 4):
                msp.add_line((xa, y0 + yb + s), (xb, y0 + yb + s), dxfattribs={"layer": "底筋"})
        out.append("BAR 8 %.1f %.1f %.1f %.1f 1 1 %.1f %.1f %.1f %.1f" % (x0 + 50, y0 + yb, x0 + 3550, y0 + yb,
                                                                      x0, y0 + yb, x0 + 3600, y0 + yb))
    # 10 mm bars along y at x 700 and 2800. The lower end of the first is closed by three short
    # strokes (a cap and two slants), a hook at 90 degrees whose end lies half a bar further out;
    # the second has two strokes there, which make no hook.
    for xb, strokes in ((700, 3), (2800, 2)):
        for s in (-5, 5):
            msp.add_line((x0 + xb + s, y0 + 50), (x0 + xb + s, y0 + 1950), dxfattribs={"layer": "底筋"})
        ends = [((x0 + xb - 5, y0 + 50), (x0 + xb + 5, y0 + 50)),
                ((x0 + xb - 5, y0 + 50), (x0 + xb - 8, y0 + 47)),
                ((x0 + xb + 5, y0 + 50), (x0 + xb + 8, y0 + 47))]
        for a, b in ends[:strokes]:
            msp.add_line(a, b, dxfattribs={"layer": "底筋"})
        out.append("BAR 10 %.1f %.1f %.1f %.1f %d 1 %.1f %.1f %.1f %.1f" %
                   (x0 + xb, y0 + (45 if strokes == 3 else 50), x0 + xb, y0 + 1950, 3 if strokes == 3 else 1,
                    x0 + xb, y0, x0 + xb, y0 + 2000))
    # Mark 1 above the slab, a bent leader down a distribution line at x 1200 with dots on the
    # 8 mm bars and a straight tick between them, which marks nothing.
    text("1", x0 + 1150, y0 + 2300, "引注")
    msp.add_lwpolyline([(x0 + 1140, y0 + 2280), (x0 + 1200, y0 + 2200), (x0 + 1200, y0 + 200)],
                       dxfattribs={"layer": "标注"})
    for yb in (300, 1300):
        msp.add_lwpolyline([(x0 + 1185, y0 + yb, 0, 0, 1), (x0 + 1215, y0 + yb, 0, 0, 1)], format="xyseb", close=True,
                           dxfattribs={"layer": "标注"})
    msp.add_line((x0 + 1190, y0 + 790), (x0 + 1210, y0 + 810), dxfattribs={"layer": "标注"})
    out.append("TARGETS 1 2")
    # Mark 2 right of the slab inside a circle; its leader starts on the circle and runs along
    # y 1000 with dots on the 10 mm bars.
    text("2", x0 + 3835, y0 + 1000, "引注")
    msp.add_circle((x0 + 3835, y0 + 1000), 110, dxfattribs={"layer": "标注"})
    msp.add_line((x0 + 3725, y0 + 1000), (x0 + 600, y0 + 1000), dxfattribs={"layer": "标注"})
    for xb in (700, 2800):
        msp.add_lwpolyline([(x0 + xb - 15, y0 + 1000, 0, 0, 1), (x0 + xb + 15, y0 + 1000, 0, 0, 1)], format="xyseb",
                           close=True, dxfattribs={"layer": "标注"})
    out.append("TARGETS 2 2")


def sheet(ox, oy, name, number):
    out = ["SHEET %s %.1f %.1f %.1f %.1f" % (name, ox, oy, ox + 20000, oy + 14000)]
    msp.add_lwpolyline([(ox, oy), (ox + 20000, oy), (ox + 20000, oy + 14000), (ox, oy + 14000)], close=True,
                       dxfattribs={"layer": "图框"})
    head1 = table(ox + 15000, oy + 13000, [1400, 2000, 800],
                  [["构件编号", "尺寸", "数量"], [number, "3600*2000*(60+70)", "1"]])
    head2 = table(ox + 14800, oy + 11000, [600, 1400, 1400, 1400],
                  [["编号", "规格", "加工尺寸", "单长(mm)"], ["1", "18%%1328", "", "3500"],
                   ["2", "10%%13210", "", "1900"], ["3", "4%%1328", l_bar_sketch, ""]])
    out += ["REBAR 1 18 8 3500 0", "REBAR 2 10 10 1900 0", "REBAR 3 4 8 1800 1", "SHAPE 3 90 0 ; 300 1500"]
    head4 = table(ox + 15000, oy + 9500, [600, 1400, 800], [["编号", "类型", "数量"], ["M1", "吊钉", "4"]])
    out.append("EMBED M1 吊钉 4")
    head3 = table(ox + 15000, oy + 8500, [600, 2000, 800],
                  [["编号", "桁架规格及长度", "数量"], ["T1", "A80 3400", "1"], ["T2", "A80，3400", "1"]])
    out += ["TRUSS T1 A80 3400 1", "TRUSS T2 A80 3400 1"]
    for kind, head in ((1, head1), (2, head2), (3, head3), (4, head4)):
        out.append("RANGE %d %.1f %.1f %.1f %.1f" % (kind, head[0] - 20, head[1] - 20, head[2] + 20, head[3] + 20))
    # The sheet's name in the title block, under the naming range.
    text(name, ox + 18500, oy + 500)
    out.append("RANGE 0 %.1f %.1f %.1f %.1f" % (ox + 18400, oy + 400, ox + 19300, oy + 700))
    plan(out, ox + 1000, oy + 8000, False)
    plan(out, ox + 1000, oy + 2000, True)
    # The wide section: 3600 x 60.
    msp.add_lwpolyline([(ox + 6000, oy + 8500), (ox + 9600, oy + 8500), (ox + 9600, oy + 8560), (ox + 6000, oy + 8560)],
                       close=True, dxfattribs={"layer": "轮廓"})
    msp.add_line((ox + 6100, oy + 8530), (ox + 9500, oy + 8530), dxfattribs={"layer": "桁架"})
    # The second section, across the span: 60 x 2000.
    msp.add_lwpolyline([(ox + 11000, oy + 2000), (ox + 11060, oy + 2000), (ox + 11060, oy + 4000), (ox + 11000, oy + 4000)],
                       close=True, dxfattribs={"layer": "轮廓"})
    msp.add_line((ox + 11030, oy + 2100), (ox + 11030, oy + 3900), dxfattribs={"layer": "桁架"})
    out.append("THICK 60")
    listing[name] = out


sheet(0, 0, "YB-01", "DBD67-3620-2")
sheet(0, 16000, "YB-02", "DBD67-3621-2")
doc.saveas(sys.argv[1])
for name in ("YB-02", "YB-01"):
    print("\n".join(listing[name]))
