# Writes a structural drawing of two floors side by side with ezdxf and prints, for each floor's
# range, how many entities ezdxf.bbox finds wholly inside it and the box of those entities.
import random
import sys

import ezdxf
from ezdxf import bbox

path = sys.argv[1]
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
for name in ("COLU", "WALL", "BEAM", "TEXT"):
    doc.layers.add(name)
rng = random.Random(80)
ranges = [(0.0, 0.0, 60000.0, 40000.0), (100000.0, 0.0, 160000.0, 40000.0)]
for x0, y0, x1, y1 in ranges:
    for _ in range(40):
        x = rng.uniform(x0 + 500, x1 - 3000)
        y = rng.uniform(y0 + 500, y1 - 3000)
        kind = rng.randrange(3)
        if kind == 0:
            msp.add_line((x, y), (x + rng.uniform(200, 2500), y + rng.uniform(0, 2500)), dxfattribs={"layer": "BEAM"})
        elif kind == 1:
            w, h = rng.uniform(300, 800), rng.uniform(300, 800)
            msp.add_lwpolyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], close=True,
                               dxfattribs={"layer": "COLU"})
        else:
            msp.add_lwpolyline([(x, y), (x + 2000, y), (x + 2000, y + 200)], dxfattribs={"layer": "WALL"})
    msp.add_text("KL1", dxfattribs={"layer": "TEXT", "height": 300, "insert": (x0 + 1000, y0 + 1000)})
# Entities of neither floor.
for k in range(5):
    msp.add_line((300000 + k * 1000, 0), (300500 + k * 1000, 500), dxfattribs={"layer": "BEAM"})
doc.saveas(path)

doc = ezdxf.readfile(path)
entities = [e for e in doc.modelspace() if e.dxftype() in ("LINE", "LWPOLYLINE")]
for x0, y0, x1, y1 in ranges:
    inside = []
    for e in entities:
        box = bbox.extents([e])
        if box.has_data and box.extmin.x > x0 and box.extmax.x < x1 and box.extmin.y > y0 and box.extmax.y < y1:
            inside.append(e)
    union = bbox.extents(inside)
    print(x0, y0, x1, y1, len(inside), union.extmin.x, union.extmin.y, union.extmax.x, union.extmax.y)
# The drawing's corner as the program's importer sees it: the smallest x and the largest y of
# every vertex and text anchor.
xs, ys = [], []
for e in doc.modelspace():
    if e.dxftype() == "LINE":
        points = [e.dxf.start, e.dxf.end]
    elif e.dxftype() == "LWPOLYLINE":
        points = [(p[0], p[1]) for p in e.get_points()]
    else:
        points = [e.dxf.insert]
    xs += [p[0] for p in points]
    ys += [p[1] for p in points]
print("corner", min(xs), max(ys))
