# Writes one slab detail sheet as a DXF with ezdxf and prints a sidecar of what it drew (drawing
# units are the model's millimetres): a sheet name under a naming range, a component table, a rebar
# table with lengths, an embedded-part table, a formwork plan and a reinforcement plan of a 3600 x
# 2000 panel with one opening, two truss girders, a V lifting symbol on the first girder of the
# formwork plan, 8 and 10 mm bars drawn as double lines with gaps narrower than the bar, marks with
# bent leaders and dots where they cross the bars, and two sections 60 deep.
#   panel_plans_fixture.py OUT.dxf
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("图框", "表格", "轮廓", "桁架", "底筋", "文字", "引注", "标注"):
    doc.layers.add(name)
H = 100.0


def text(s, x, y, layer="文字"):
    msp.add_text(s, height=H, dxfattribs={"layer": layer}).set_placement((x, y))


def table(x0, ytop, widths, rows, rh=300.0):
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
            text(s, x + 0.1 * widths[c], ytop - rh * (r + 1) + 0.3 * rh)
            x += widths[c]
    return (x0, ytop - rh, x0 + w, ytop)  # head row box


msp.add_lwpolyline([(0, 0), (20000, 0), (20000, 14000), (0, 14000)], close=True, dxfattribs={"layer": "图框"})
head1 = table(15000, 13000, [1400, 2000, 800], [["构件编号", "尺寸", "数量"], ["DBD67-3620-2", "3600*2000*(60+70)", "1"]])
head2 = table(15000, 11000, [600, 1400, 1400], [["编号", "规格", "单长(mm)"], ["1", "18%%1328", "3500"], ["2", "10%%13210", "1900"]])
head4 = table(15000, 9500, [600, 1400, 800], [["编号", "类型", "数量"], ["M1", "吊钉", "4"]])
for kind, head in ((1, head1), (2, head2), (4, head4)):
    print("RANGE %d %.1f %.1f %.1f %.1f" % (kind, head[0] - 20, head[1] - 20, head[2] + 20, head[3] + 20))
print("EMBED M1 吊钉 4")
# The sheet's name in the title block, under the naming range.
text("YB-01", 18500, 500)
print("RANGE 0 18400.0 400.0 19300.0 700.0")
print("NAME YB-01")


def plan(x0, y0, bars):
    msp.add_lwpolyline([(x0, y0), (x0 + 3600, y0), (x0 + 3600, y0 + 2000), (x0, y0 + 2000)], close=True,
                       dxfattribs={"layer": "轮廓"})
    msp.add_lwpolyline([(x0 + 1500, y0 + 800), (x0 + 1900, y0 + 800), (x0 + 1900, y0 + 1100), (x0 + 1500, y0 + 1100)],
                       close=True, dxfattribs={"layer": "轮廓"})
    for yc in (500, 1500):
        for dy in (-40, 0, 40):
            msp.add_line((x0 + 100, y0 + yc + dy), (x0 + 3500, y0 + yc + dy), dxfattribs={"layer": "桁架"})
    if not bars:
        # A V lifting symbol on the first girder's axis at x 900.
        ax, ay = x0 + 900, y0 + 500
        for dx in (-50, 50):
            msp.add_line((ax + dx, ay - 87), (ax, ay), dxfattribs={"layer": "标注"})
        msp.add_line((ax - 50, ay - 87), (ax + 50, ay - 87), dxfattribs={"layer": "标注"})
        print("LIFT %.1f %.1f" % (ax, ay))
        return
    # 8 mm bars along x at y 300 and 1300, each in two pieces with a 5 mm gap.
    for yb in (300, 1300):
        for xa, xb in ((x0 + 50, x0 + 2000), (x0 + 2005, x0 + 3550)):
            for s in (-4, 4):
                msp.add_line((xa, y0 + yb + s), (xb, y0 + yb + s), dxfattribs={"layer": "底筋"})
        print("BAR8 %.1f %.1f %.1f %.1f" % (x0 + 50, y0 + yb, x0 + 3550, y0 + yb))
    # 10 mm bars along y at x 700 and 2800.
    for xb in (700, 2800):
        for s in (-5, 5):
            msp.add_line((x0 + xb + s, y0 + 50), (x0 + xb + s, y0 + 1950), dxfattribs={"layer": "底筋"})
        print("BAR10 %.1f %.1f %.1f %.1f" % (x0 + xb, y0 + 50, x0 + xb, y0 + 1950))
    # Mark 1 above the slab, a bent leader down a distribution line at x 1200 with dots on the
    # 8 mm bars; mark 2 right of the slab with a leader along y 1000 and dots on the 10 mm bars.
    text("1", x0 + 1150, y0 + 2300, "引注")
    msp.add_lwpolyline([(x0 + 1140, y0 + 2280), (x0 + 1200, y0 + 2200), (x0 + 1200, y0 + 200)],
                       dxfattribs={"layer": "标注"})
    for yb in (300, 1300):
        msp.add_lwpolyline([(x0 + 1185, y0 + yb, 0, 0, 1), (x0 + 1215, y0 + yb, 0, 0, 1)], format="xyseb", close=True,
                           dxfattribs={"layer": "标注"})
    text("2", x0 + 3800, y0 + 950, "引注")
    msp.add_lwpolyline([(x0 + 3780, y0 + 1000), (x0 + 600, y0 + 1000)], dxfattribs={"layer": "标注"})
    for xb in (700, 2800):
        msp.add_lwpolyline([(x0 + xb - 15, y0 + 1000, 0, 0, 1), (x0 + xb + 15, y0 + 1000, 0, 0, 1)], format="xyseb",
                           close=True, dxfattribs={"layer": "标注"})


plan(1000, 8000, False)
plan(1000, 2000, True)
# The wide section: 3600 x 60.
msp.add_lwpolyline([(6000, 8500), (9600, 8500), (9600, 8560), (6000, 8560)], close=True, dxfattribs={"layer": "轮廓"})
msp.add_line((6100, 8530), (9500, 8530), dxfattribs={"layer": "桁架"})
# The second section, across the span: 60 x 2000.
msp.add_lwpolyline([(11000, 2000), (11060, 2000), (11060, 4000), (11000, 4000)], close=True,
                   dxfattribs={"layer": "轮廓"})
msp.add_line((11030, 2100), (11030, 3900), dxfattribs={"layer": "桁架"})
doc.saveas(sys.argv[1])
