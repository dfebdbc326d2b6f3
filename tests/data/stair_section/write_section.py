# Writes the stair section fixture with ezdxf: a well of two storeys of 2900 mm, its walls
# 4400 mm apart, two flights a storey of 1450 mm rise each (up to the right from the floor, up
# to the left from the middle landing). Lines, in millimetres, x right and y up:
#   level line   (-300, 0) - (4700, 0)
#   walls        x = 0 and x = 4400, from 0 to 5800
#   support ends x = 600 at the floors (0, 2900, 5800), x = 3680 at the landings (1450, 4350)
#   step starts  x = 1150 at the floors (0, 2900), x = 3180 at the landings (1450, 4350)
# Short lines reach 100 below and 200 above their level (the top of the well: 200 below and
# 100 above), so their middles lie inside the storey they belong to.
# Usage: write_section.py OUT.dxf
import sys

import ezdxf

doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
for name in ("标高", "墙", "支座", "踏步"):
    doc.layers.add(name)


def short(x, level, layer, top=False):
    lo, hi = (level - 200, level + 100) if top else (level - 100, level + 200)
    msp.add_line((x, lo), (x, hi), dxfattribs={"layer": layer})


msp.add_line((-300, 0), (4700, 0), dxfattribs={"layer": "标高"})
msp.add_text("±0.000", dxfattribs={"layer": "标高", "height": 150, "insert": (-300, 60)})
for x in (0, 4400):
    msp.add_line((x, 0), (x, 5800), dxfattribs={"layer": "墙"})
for level in (0, 2900):
    short(600, level, "支座")
    short(3680, level + 1450, "支座")
    short(1150, level, "踏步")
    short(3180, level + 1450, "踏步")
short(600, 5800, "支座", top=True)
doc.saveas(sys.argv[1])
