# Writes a wall elevation drawing (millimetres, y up): the wall outline, a rectangular and a round
# hole on the hole layer, two inserts of one cable-box block and a quarter arc. Prints the base
# point, the arc's middle point, then for each hole and box its ezdxf bounding-box centre and half
# sizes.
import sys

import ezdxf
from ezdxf import bbox

doc = ezdxf.new("R2010")
for name in ("WALL", "HOLE", "BOX"):
    doc.layers.add(name)
block = doc.blocks.new(name="XH86")
block.add_lwpolyline([(-43, -43), (43, -43), (43, 43), (-43, 43)], close=True, dxfattribs={"layer": "BOX"})
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (3000, 0), (3000, 2900), (0, 2900)], close=True, dxfattribs={"layer": "WALL"})
items = [
    ("rect", msp.add_lwpolyline([(500, 950), (700, 950), (700, 1050), (500, 1050)], close=True,
                                dxfattribs={"layer": "HOLE"})),
    ("circle", msp.add_circle((1400, 1500), 50, dxfattribs={"layer": "HOLE"})),
    ("box", msp.add_blockref("XH86", (800, 2000), dxfattribs={"layer": "BOX"})),
    ("box", msp.add_blockref("XH86", (2100, 2000), dxfattribs={"layer": "BOX"})),
]
# A quarter arc on a layer of its own: its middle point is read back after the import.
arc = msp.add_arc((2600, 400), 100, 0, 90, dxfattribs={"layer": "ARC"})
doc.saveas(sys.argv[1])

doc = ezdxf.readfile(sys.argv[1])
print("base 1500 0")
mid = list(doc.modelspace().query("ARC")[0].vertices([45]))[0]
print("arcmid", mid.x, mid.y)
for (kind, _), entity in zip(items, [e for e in doc.modelspace() if e.dxf.layer not in ("WALL", "ARC")]):
    box = bbox.extents([entity])
    print(kind, box.center.x, box.center.y, box.size.x / 2, box.size.y / 2)
