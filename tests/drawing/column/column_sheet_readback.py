#!/usr/bin/python3
"""Reads a column detail sheet with ezdxf and prints, one "key<TAB>values" a line:
  audit      errors and fixes of ezdxf's audit
  badlayer   layout, type and layer of every entity whose layer the layer table lacks
  uses       every layer an entity is on, once
  caption    text of every MTEXT on "PC-图名"
  dimension  layout, layer, measurement, the two measured points (x, y each), the angle and
             the point the dimension line passes through of every DIMENSION
  insert     layout, block name, x, y, x scale, y scale, layer of every INSERT
  text       layout, text of every TEXT
  bbox       block name, min x, min y, max x, max y of every block inserted in model space"""
import sys

import ezdxf
from ezdxf import bbox


def r(v):
    return "%.3f" % float(v)


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit\t%d\t%d" % (len(auditor.errors), len(auditor.fixes)))
    layers = set(layer.dxf.name for layer in doc.layers)
    layouts = [("*model", doc.modelspace())]
    for block in doc.blocks:
        if block.name.lower().startswith("*"):
            continue
        layouts.append((block.name, block))
    used = set()
    for name, layout in layouts:
        for e in layout:
            t = e.dxftype()
            used.add(e.dxf.layer)
            if e.dxf.layer not in layers:
                print("badlayer\t%s\t%s\t%s" % (name, t, e.dxf.layer))
            if t == "INSERT":
                print("insert\t%s\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.name, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                             r(e.dxf.get("xscale", 1)), r(e.dxf.get("yscale", 1)),
                                                             e.dxf.layer))
                if name == "*model":
                    box = bbox.extents(doc.blocks.get(e.dxf.name))
                    if box.has_data:
                        print("bbox\t%s\t%s\t%s\t%s\t%s" % (e.dxf.name, r(box.extmin.x), r(box.extmin.y),
                                                           r(box.extmax.x), r(box.extmax.y)))
            elif t == "MTEXT" and e.dxf.layer == "PC-图名":
                print("caption\t%s" % e.plain_text())
            elif t == "TEXT":
                print("text\t%s\t%s" % (name, e.dxf.text))
            elif t == "DIMENSION":
                p2, p3 = e.dxf.get("defpoint2", (0, 0)), e.dxf.get("defpoint3", (0, 0))
                line = e.dxf.get("defpoint", (0, 0))
                print("dimension\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s" % (
                    name, e.dxf.layer, r(e.get_measurement()), r(p2[0]), r(p2[1]), r(p3[0]), r(p3[1]),
                    r(e.dxf.get("angle", 0)), r(line[0]), r(line[1])))
    for layer in sorted(used):
        print("uses\t%s" % layer)


if __name__ == "__main__":
    main(sys.argv[1])
