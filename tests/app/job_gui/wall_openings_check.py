"""Reads a wall detail sheet (text or binary DXF) with ezdxf and prints the openings its views
draw, one line each, tab separated: "frame <width> <height>" for a dashed closed outline and
"diagonal <width> <height>" for the three-point mark across an opening, both on the layer
"洞口" of model space, sizes in drawing units rounded to whole ones."""
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        if e.dxf.layer != "洞口" or e.dxftype() != "LWPOLYLINE":
            continue
        points = [(p[0], p[1]) for p in e.get_points()]
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        kind = "frame" if e.closed and e.dxf.get("linetype", "").upper() == "DASHED" else \
            "diagonal" if len(points) == 3 else "other"
        print("%s\t%d\t%d" % (kind, round(max(xs) - min(xs)), round(max(ys) - min(ys))))


if __name__ == "__main__":
    main(sys.argv[1])
