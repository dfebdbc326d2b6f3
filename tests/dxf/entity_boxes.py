#!/usr/bin/python3
"""Prints, for every model-space entity of a DXF file in order, its type and its box in world
coordinates as ezdxf computes it (object coordinate systems applied, inserts expanded):
type, min x, min y, max x, max y; for a TEXT the world insertion point instead of the box."""
import sys

import ezdxf
from ezdxf import bbox

doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    if t == "TEXT":
        p = e.ocs().to_wcs(e.dxf.insert)
        print("\t".join([t, repr(p.x), repr(p.y), repr(p.x), repr(p.y)]))
        continue
    box = bbox.extents([e])
    print("\t".join([t] + [repr(v) for v in (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y)]))
