# Writes a column detail drawing with python3-ezdxf: section KZ1 (600 x 600, twelve bar circles,
# its name and two bar notes below it), section KZ2 with four bar circles, and an unnamed
# section with twelve. Usage: write_details.py OUT.dxf
import sys
import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("COLU", "BAR", "HOOP", "TEXT"):
    doc.layers.add(name)


def section(x0, bars, texts):
    msp.add_lwpolyline([(x0, 0), (x0 + 600, 0), (x0 + 600, 600), (x0, 600)], close=True, dxfattribs={"layer": "COLU"})
    msp.add_lwpolyline([(x0 + 30, 30), (x0 + 570, 30), (x0 + 570, 570), (x0 + 30, 570)], close=True,
                       dxfattribs={"layer": "HOOP"})
    for (bx, by) in bars:
        msp.add_circle((x0 + bx, by), 12, dxfattribs={"layer": "BAR"})
    for i, t in enumerate(texts):
        msp.add_text(t, dxfattribs={"layer": "TEXT", "height": 60}).set_placement(
            (x0 + 300, -100 - 150 * i), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)


ring = []
for v in (60, 220, 380, 540):
    ring += [(v, 60), (v, 540)]
for v in (220, 380):
    ring += [(60, v), (540, v)]
section(0, ring, ["KZ1", "4C25+8C22", "C8@100/200"])
section(2000, [(60, 60), (540, 60), (60, 540), (540, 540)], ["KZ2", "4C25"])
section(4000, ring, [])
doc.saveas(sys.argv[1])
