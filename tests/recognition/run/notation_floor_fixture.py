# Writes a floor plan as a DXF with ezdxf (drawing units millimetres, y up): 0.5 x 0.5 columns on
# a 2 x 1 grid of 6 m x 5 m bays, 0.3 wide beams drawn as double lines between them, the X beam
# notation block "KL1(2) 300x600" / stirrups / bars above the first beam with its leader down into
# it, and the column name "KZ1" underlined by a leader that turns down into the last column.
#   notation_floor_fixture.py OUT.dxf
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("COLU", "BEAM", "XTEXT", "XLEAD", "CTEXT", "CLEAD"):
    doc.layers.add(name)


def line(layer, a, b):
    msp.add_line(a, b, dxfattribs={"layer": layer})


for i in range(3):
    for j in range(2):
        x, y = i * 6000, j * 5000
        msp.add_lwpolyline([(x - 250, y - 250), (x + 250, y - 250), (x + 250, y + 250), (x - 250, y + 250)],
                           close=True, dxfattribs={"layer": "COLU"})
for j in range(2):
    for i in range(2):
        for dy in (-150, 150):
            line("BEAM", (i * 6000 + 250, j * 5000 + dy), ((i + 1) * 6000 - 250, j * 5000 + dy))
for i in range(3):
    for dx in (-150, 150):
        line("BEAM", (i * 6000 + dx, 250), (i * 6000 + dx, 4750))

G = "\u0082"  # grade 0 in the drawing font
for s, base in (("KL1(2) 300x600", 1500), (G + "8@100/200(2)", 1000), ("2" + G + "25;4" + G + "25", 500)):
    msp.add_text(s, height=400, dxfattribs={"layer": "XTEXT"}).set_placement((1000, base))
line("XLEAD", (900, 2000), (900, 0))

msp.add_text("KZ1", height=300, dxfattribs={"layer": "CTEXT"}).set_placement((13000, 700))
line("CLEAD", (13700, 650), (12100, 650))
line("CLEAD", (12100, 650), (12100, -100))

doc.saveas(sys.argv[1])
