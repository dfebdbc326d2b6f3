"""Writes a sheet frame drawing with ezdxf: frame_fixture.py OUT WIDTH HEIGHT [UNITS].

WIDTH and HEIGHT are the outer border in drawing units; UNITS is "mm" (default, $INSUNITS 4),
"m" ($INSUNITS 6) or "empty" (a DXF with no entities). An inner border 10 units in and a title
block line complete the frame. Prints the outer border's corners."""
import sys

import ezdxf

out, width, height = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
units = sys.argv[4] if len(sys.argv) > 4 else "mm"
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 6 if units == "m" else 4
msp = doc.modelspace()
if units != "empty":
    msp.add_lwpolyline([(0, 0), (width, 0), (width, height), (0, height)], close=True)
    inset = min(width, height) * 0.02
    msp.add_lwpolyline([(inset, inset), (width - inset, inset), (width - inset, height - inset),
                        (inset, height - inset)], close=True)
    msp.add_line((width * 0.6, inset), (width * 0.6, height * 0.2))
doc.saveas(out)
print(0, 0, width, height)
