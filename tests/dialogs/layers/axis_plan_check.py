"""Reads the axis net of a floor plan drawing with ezdxf and prints one fact a line, tab separated:
audit <errors>; axis <closed> <vertex count> <x y of every vertex, mm> for every polyline on the axis
layer; label <text> <x> <y> <scale> for every axis bubble insert (its attribute's text) or plain
label text."""
import sys

from ezdxf import recover


def fmt(v):
    return "%.3f" % v


def main(path):
    doc, auditor = recover.readfile(path)
    audit = doc.audit()
    print("audit\t%d" % (len(auditor.errors) + len(audit.errors)))
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LWPOLYLINE" and e.dxf.layer == "PC-轴线":
            points = e.get_points("xy")
            print("\t".join(["axis", str(int(e.closed)), str(len(points))] +
                            [fmt(c) for p in points for c in p]))
        elif kind == "INSERT":
            for attrib in e.attribs:
                print("\t".join(["label", attrib.dxf.text, fmt(e.dxf.insert.x), fmt(e.dxf.insert.y),
                                 fmt(e.dxf.xscale)]))
        elif kind == "TEXT":
            print("\t".join(["label", e.dxf.text, fmt(e.dxf.insert.x), fmt(e.dxf.insert.y), "0"]))


if __name__ == "__main__":
    main(sys.argv[1])
