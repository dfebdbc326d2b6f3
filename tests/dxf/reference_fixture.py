#!/usr/bin/python3
"""Writes a reference-drawing fixture with ezdxf and prints ezdxf's own world geometry of it
(inserts expanded recursively by virtual_entities), for the import test to compare with.
Usage: reference_fixture.py OUT.dxf VERSION
Output lines: "LINE x0 y0 x1 y1", "ARC cx cy r start_x start_y end_x end_y", "CIRCLE cx cy r",
"TEXT x y", "CENTRE cx cy" (the mean of the points the import measures is not printed)."""
import math
import sys

import ezdxf
from ezdxf.math import Vec3


def build(path, version):
    doc = ezdxf.new(version, setup=False)
    doc.layers.add("L1", color=1)
    off = doc.layers.add("OFF", color=3)
    off.off()  # stored as colour -3
    b1 = doc.blocks.new("B1", base_point=(100, 50))
    b1.add_line((100, 50), (600, 50), dxfattribs={"layer": "L1"})
    b1.add_line((100, 50), (100, 450), dxfattribs={"layer": "L1"})
    points = [(0, 0, 0, 0, 0.5), (300, 0, 0, 0, 0), (300, 200, 0, 0, 0)]
    if version == "R12":
        b1.add_polyline2d(points, format="xyseb", dxfattribs={"layer": "OFF"})
    else:
        b1.add_lwpolyline(points, format="xyseb", dxfattribs={"layer": "OFF"})
    b2 = doc.blocks.new("B2", base_point=(-40, 30))
    b2.add_blockref("B1", (10, 20), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 3})
    b2.add_line((0, 0), (250, -80))
    b3 = doc.blocks.new("B3", base_point=(0, 0))
    b3.add_circle((300, 300), 500)
    msp = doc.modelspace()
    msp.add_line((0, 0), (1000, 0), dxfattribs={"layer": "L1"})
    msp.add_line((0, 0), (0, 1000))
    msp.add_blockref("B2", (5000, 7000), dxfattribs={"rotation": 45, "xscale": 1.5, "yscale": 1.5})
    msp.add_blockref("B1", (-3000, 0), dxfattribs={"xscale": 2, "yscale": 2})
    msp.add_blockref("B3", (2000, -4000), dxfattribs={"xscale": 2, "yscale": 2})
    # An arc drawn in a mirrored coordinate system (extrusion -Z).
    msp.add_arc((800, 900), 300, 10, 100, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_arc((-800, 900), 250, 200, 340)
    msp.add_text("KL1", height=350, dxfattribs={"insert": (1200, -600)})
    doc.saveas(path)
    return doc


def main():
    path, version = sys.argv[1], sys.argv[2]
    doc = build(path, version)
    doc = ezdxf.readfile(path)

    def walk(entities):
        for e in entities:
            t = e.dxftype()
            if t == "INSERT":
                yield from walk(e.virtual_entities())
            else:
                yield e

    for e in walk(doc.modelspace()):
        t = e.dxftype()
        if t == "LINE":
            print("LINE %.9f %.9f %.9f %.9f" % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
        elif t in ("LWPOLYLINE", "POLYLINE"):
            pts = list(e.vertices_in_wcs()) if t == "LWPOLYLINE" else [v.dxf.location for v in e.vertices]
            for a, b in zip(pts, pts[1:]):
                print("SEGMENT %.9f %.9f %.9f %.9f" % (a.x, a.y, b.x, b.y))
        elif t == "ARC":
            s, en = e.start_point, e.end_point
            c = Vec3(e.dxf.center)
            if e.dxf.extrusion.z < 0:
                c = Vec3(-c.x, c.y, -c.z)
            print("ARC %.9f %.9f %.9f %.9f %.9f %.9f %.9f" % (c.x, c.y, e.dxf.radius, s.x, s.y, en.x, en.y))
        elif t == "CIRCLE":
            print("CIRCLE %.9f %.9f %.9f" % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
        elif t == "TEXT":
            print("TEXT %.9f %.9f" % (e.dxf.insert.x, e.dxf.insert.y))


if __name__ == "__main__":
    main()
