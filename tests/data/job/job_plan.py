# Writes the plan drawing of the whole-job fixture building as a DXF with ezdxf (drawing units
# millimetres, y up): two storeys drawn side by side, the second 40 m to the right of the first.
# Each storey is a 3 x 2 grid of 6 m x 5 m bays: 500 x 500 columns (closed polylines, layer
# COLU) on the grid points, 300 wide beams drawn as two lines from column edge to column edge
# (layer BEAM), the first two bays of the row y = 0 closed by 200 wide precast walls instead of
# beams (closed outlines, layer PWALL), a 600 x 500 slab opening (layer HOLE) and a 200 x 100 cable box (layer
# BOX) in the middle bays, the axis grid (layer AXIS) with its bubbles and names (layer AXTEXT),
# the beams' plan notation with its leaders (layers XNOTE along x, YNOTE along y).
# The precast walls carry a door and windows drawn as plan symbols (layers DOOR and WINDOW: a
# leaf with its swing, a frame of four lines); the first wall has a 900 wide door 800 mm from its
# start and a 1500 wide window 2750 mm from it, the second two 1500 wide windows 800 and 3200 mm
# from its start (DOOR_AND_WINDOWS below, along the wall from its start at the column's face).
# A two-flight stair with its landing (layer STAIR: treads, flight edges, the walking line with its
# arrow and the word "上") stands in the bay x 0..6 m, y 5..10 m.
#   job_plan.py OUT.dxf [STOREYS]   (two storeys unless given: the benchmarks draw taller copies)
import sys

import ezdxf

BX, BZ, NX, NZ, STOREY_SHIFT = 6000, 5000, 3, 2, 40000

doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("COLU", "BEAM", "PWALL", "HOLE", "BOX", "AXIS", "AXTEXT", "XNOTE", "YNOTE", "DOOR", "WINDOW", "STAIR"):
    doc.layers.add(name)


def rect(layer, x0, y0, x1, y1):
    msp.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], close=True, dxfattribs={"layer": layer})


def double_line(layer, a, b, width):
    (ax, ay), (bx, by) = a, b
    for d in (-width / 2, width / 2):
        if ay == by:
            msp.add_line((ax, ay + d), (bx, by + d), dxfattribs={"layer": layer})
        else:
            msp.add_line((ax + d, ay), (bx + d, by), dxfattribs={"layer": layer})


G = "\u0082"  # grade 0 in the drawing font

# Openings of the two precast walls of a storey, along the wall from its start (the face of the
# column it starts at), in millimetres: kind, start, width. The window test types the same
# openings into the walls.
WALL_START, WALL_T = 250, 200
DOOR_AND_WINDOWS = (
    (("door", 800, 900), ("window", 2750, 1500)),
    (("window", 800, 1500), ("window", 3200, 1500)),
)


def door(x0, width):
    """A door leaf standing open across the wall's +y side, hinged at x0, with its swing."""
    y = WALL_T / 2
    msp.add_line((x0, y), (x0, y + width), dxfattribs={"layer": "DOOR"})
    msp.add_arc((x0, y), width, 0, 90, dxfattribs={"layer": "DOOR"})
    for x in (x0, x0 + width):
        msp.add_line((x, -y), (x, y), dxfattribs={"layer": "DOOR"})


def window(x0, width):
    """A window frame: its two ends across the wall and two glass lines along it."""
    y = WALL_T / 2
    for x in (x0, x0 + width):
        msp.add_line((x, -y), (x, y), dxfattribs={"layer": "WINDOW"})
    for d in (-y / 3, y / 3):
        msp.add_line((x0, d), (x0 + width, d), dxfattribs={"layer": "WINDOW"})


def stair(ox):
    """Two flights of ten 260 mm treads, 1200 wide, up along +x then back, and their landing."""
    x0, x1, land = ox + 1400, ox + 4000, ox + 5400
    y0, well, y1 = 5800, 7000, 7100
    for k in range(11):
        x = x0 + 260 * k
        msp.add_line((x, y0), (x, y0 + 1200), dxfattribs={"layer": "STAIR"})
        msp.add_line((x, y1), (x, y1 + 1200), dxfattribs={"layer": "STAIR"})
    for y in (y0, well, y1, y1 + 1200):
        msp.add_line((x0, y), (land, y) if y in (y0, y1 + 1200) else (x1, y), dxfattribs={"layer": "STAIR"})
    msp.add_line((land, y0), (land, y1 + 1200), dxfattribs={"layer": "STAIR"})
    msp.add_lwpolyline([(x0 + 130, y0 + 600), (x1 + 700, y0 + 600), (x1 + 700, y1 + 600), (x0 + 130, y1 + 600)],
                       dxfattribs={"layer": "STAIR"})
    msp.add_lwpolyline([(x0 + 430, y1 + 450), (x0 + 130, y1 + 600), (x0 + 430, y1 + 750)],
                       dxfattribs={"layer": "STAIR"})
    msp.add_text("上", height=300, dxfattribs={"layer": "STAIR"}).set_placement((x0 + 300, y0 + 300))


def notation(layer, name, at, along_x):
    """The plan notation of the beams of one line: name and size, stirrups, bars, with a leader
    from the text block into the line's first beam. at: the point of the line the leader meets."""
    x, y = at
    lines = (name + " 300x600", G + "8@100/200(2)", "2" + G + "20;3" + G + "20")
    for k, text in enumerate(lines):
        if along_x:
            msp.add_text(text, height=300, dxfattribs={"layer": layer}).set_placement((x + 100, y + 1500 - 400 * k))
        else:
            msp.add_text(text, height=300, dxfattribs={"layer": layer, "rotation": 90}).set_placement(
                (x - 1500 + 400 * k, y + 100))
    if along_x:
        msp.add_line((x, y + 1900), (x, y), dxfattribs={"layer": layer})
    else:
        msp.add_line((x - 1900, y), (x, y), dxfattribs={"layer": layer})


def storey(ox):
    for i in range(NX + 1):
        for j in range(NZ + 1):
            rect("COLU", ox + i * BX - 250, j * BZ - 250, ox + i * BX + 250, j * BZ + 250)
    for j in range(NZ + 1):
        for i in range(NX):
            if j == 0 and i < 2:
                # A precast wall is drawn closed on its own layer.
                rect("PWALL", ox + i * BX + 250, j * BZ - 100, ox + (i + 1) * BX - 250, j * BZ + 100)
            else:
                double_line("BEAM", (ox + i * BX + 250, j * BZ), (ox + (i + 1) * BX - 250, j * BZ), 300)
    for i in range(NX + 1):
        for j in range(NZ):
            double_line("BEAM", (ox + i * BX, j * BZ + 250), (ox + i * BX, (j + 1) * BZ - 250), 300)
    # Plan notation: one block per beam line, KL1 along x, KL2 along y.
    notation("XNOTE", "KL1(1)", (ox + 2 * BX + 1000, 0), True)
    for j in range(1, NZ + 1):
        notation("XNOTE", "KL1(3)", (ox + 1000, j * BZ), True)
    for i in range(NX + 1):
        notation("YNOTE", "KL2(2)", (ox + i * BX, 1000), False)
    for i, openings in enumerate(DOOR_AND_WINDOWS):
        for kind, start, width in openings:
            (door if kind == "door" else window)(ox + i * BX + WALL_START + start, width)
    stair(ox)
    rect("HOLE", ox + BX + 2000, 2000, ox + BX + 2600, 2500)
    rect("BOX", ox + 2 * BX + 2000, BZ + 2000, ox + 2 * BX + 2200, BZ + 2100)
    # Axis lines 2 m beyond the outer columns, bubbles of 400 radius at their lower/left ends.
    for i in range(NX + 1):
        x = ox + i * BX
        msp.add_line((x, -2000), (x, NZ * BZ + 2000), dxfattribs={"layer": "AXIS"})
        msp.add_circle((x, -2400), 400, dxfattribs={"layer": "AXTEXT"})
        msp.add_text(str(i + 1), height=350, dxfattribs={"layer": "AXTEXT"}).set_placement(
            (x, -2400), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    for j in range(NZ + 1):
        y = j * BZ
        msp.add_line((ox - 2000, y), (ox + NX * BX + 2000, y), dxfattribs={"layer": "AXIS"})
        msp.add_circle((ox - 2400, y), 400, dxfattribs={"layer": "AXTEXT"})
        msp.add_text("ABC"[j], height=350, dxfattribs={"layer": "AXTEXT"}).set_placement(
            (ox - 2400, y), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)


for s in range(int(sys.argv[2]) if len(sys.argv) > 2 else 2):
    storey(s * STOREY_SHIFT)
doc.saveas(sys.argv[1])
