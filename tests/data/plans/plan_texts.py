#!/usr/bin/python3
"""Reads plan drawings with ezdxf and prints, per file, one line per text of model space:
"text<TAB>LAYER<TAB>HEIGHT<TAB>MINX MINY MAXX MAXY<TAB>TEXT" (the box from ezdxf's bounding box
of the entity), and one line "plan<TAB>MINX MINY MAXX MAXY" per top-level block insert (each plan
is drawn as inserts of its members' blocks: the boxes of everything but texts, joined per file).
Each file's lines are led by "file<TAB>PATH"."""
import sys

import ezdxf
from ezdxf import bbox


def box_text(b):
    return "%.1f %.1f %.1f %.1f" % (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y)


def main(paths):
    for path in paths:
        print("file\t" + path)
        doc = ezdxf.readfile(path)
        msp = doc.modelspace()
        cache = bbox.Cache()
        drawn = bbox.BoundingBox()
        for e in msp:
            t = e.dxftype()
            b = bbox.extents([e], cache=cache)
            if t in ("TEXT", "MTEXT"):
                text = e.dxf.text if t == "TEXT" else e.plain_text()
                height = e.dxf.height if t == "TEXT" else e.dxf.char_height
                print("text\t%s\t%g\t%s\t%s" % (e.dxf.layer, height, box_text(b) if b.has_data else "-",
                                                text.replace("\n", "\\n")))
            elif b.has_data and t != "DIMENSION":
                drawn.extend(b)
        if drawn.has_data:
            print("drawn\t" + box_text(drawn))


main(sys.argv[1:])
