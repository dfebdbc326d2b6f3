# Writes an nx x nz bay floor plan as a DXF with ezdxf (drawing units millimetres, y up):
# 500 x 500 columns (closed polylines, layer COLU) on the grid points, 300 wide beams drawn as two
# lines from column edge to column edge (layer BEAM). Options:
#   --walls   the first two beams of the row y = 0 become 200 wide walls (layer WALL)
#   --hole    a 600 x 500 hole at (2000, 2000) (layer HOLE)
#   --box     a 200 x 100 cable box at (bx + 2000, bz + 2000) (layer BOX)
#   grid_floor_fixture.py OUT.dxf NX NZ BX BZ [--walls] [--hole] [--box]
import sys

import ezdxf

out, nx, nz, bx, bz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
options = set(sys.argv[6:])

doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("COLU", "BEAM", "WALL", "HOLE", "BOX"):
    doc.layers.add(name)


def rect(layer, x0, y0, x1, y1):
    msp.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], close=True, dxfattribs={"layer": layer})


def double_line(layer, a, b, width):
    (ax, ay), (bx_, by) = a, b
    if ay == by:
        for d in (-width / 2, width / 2):
            msp.add_line((ax, ay + d), (bx_, by + d), dxfattribs={"layer": layer})
    else:
        for d in (-width / 2, width / 2):
            msp.add_line((ax + d, ay), (bx_ + d, by), dxfattribs={"layer": layer})


for i in range(nx + 1):
    for j in range(nz + 1):
        rect("COLU", i * bx - 250, j * bz - 250, i * bx + 250, j * bz + 250)
for j in range(nz + 1):
    for i in range(nx):
        wall = "--walls" in options and j == 0 and i < 2
        double_line("WALL" if wall else "BEAM", (i * bx + 250, j * bz), ((i + 1) * bx - 250, j * bz), 200 if wall else 300)
for i in range(nx + 1):
    for j in range(nz):
        double_line("BEAM", (i * bx, j * bz + 250), (i * bx, (j + 1) * bz - 250), 300)
if "--hole" in options:
    rect("HOLE", 2000, 2000, 2600, 2500)
if "--box" in options:
    rect("BOX", bx + 2000, bz + 2000, bx + 2200, bz + 2100)

doc.saveas(out)
