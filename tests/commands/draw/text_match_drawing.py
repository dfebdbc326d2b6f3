# Writes a floor plan's texts with ezdxf: beam names beside two beams (one turned by 90 degrees),
# and the bottom-bar designations of a slab bay, one horizontal and one vertical, with the
# drawing font's grade codes %%130-%%133. Coordinates in millimetres, plan y up. Prints what
# ezdxf reads back: text, insert x, insert y, rotation.
import sys

import ezdxf

path = sys.argv[1]
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
for name in ("BEAM_TEXT", "SLAB_BAR", "AXIS"):
    doc.layers.add(name)
texts = [
    ("KL1(2)", "BEAM_TEXT", 1500, 200, 0),
    ("A(1)B(2)", "BEAM_TEXT", 3400, -2000, 90),
    ("X%%13210@200", "SLAB_BAR", 1300, -2000, 0),
    ("%%1328@150", "SLAB_BAR", 1800, -2000, 90),
]
for text, layer, x, y, rotation in texts:
    msp.add_text(text, dxfattribs={"layer": layer, "height": 300, "insert": (x, y), "rotation": rotation})
# The frame's outline on a layer of its own, so that the drawing has line work as well.
msp.add_lwpolyline([(0, 0), (6000, 0), (6000, -4000), (0, -4000)], close=True, dxfattribs={"layer": "AXIS"})
doc.saveas(path)

for e in ezdxf.readfile(path).modelspace().query("TEXT"):
    print(e.dxf.text, f"{e.dxf.insert.x:.1f}", f"{e.dxf.insert.y:.1f}", f"{float(e.dxf.rotation):.1f}")
