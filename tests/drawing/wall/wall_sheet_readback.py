#!/usr/bin/python3
"""Reads a drawing with ezdxf and prints, one "key<TAB>values" a line:
  audit               errors and fixes of ezdxf's audit
  auditentry          the message of every error and fix
  missingblock        name of every block inserted but not defined
  insert              layout, block name, x, y, x scale, layer, line type of every INSERT
  polyline            layout, layer, line type, closed flag of every LWPOLYLINE
  mtext               layout, text (plain), x, y of every MTEXT
  text                layout, text, x, y, height, layer of every TEXT
  line                layout, x0, y0, x1, y1, layer of every LINE
  circle              layout, x, y, radius, layer of every CIRCLE and ARC
  block               name of every block definition (not layouts)
  layer               layout, entity type, layer of every entity
  dimension           layout, measurement, layer of every DIMENSION
  outside             type, layer, block name of every model-space INSERT or LINE whose extents
                      leave those of the sheet frame (layer "PC-图框"), when there is a frame; the
                      contents page (layer "PC-目录") is a frame of its own"""
import sys

import ezdxf
from ezdxf import bbox


def r(v):
    return "%.3f" % float(v)


def main(path):
    doc = ezdxf.readfile(path)
    # Inserts of blocks the file does not define (the audit deletes them), by name.
    for name in sorted({e.dxf.name for e in doc.entitydb.values() if e.dxftype() == "INSERT"
                        and e.dxf.name not in doc.blocks}):
        print("missingblock\t\"%s\"" % name)
    auditor = doc.audit()
    print("audit\t%d\t%d" % (len(auditor.errors), len(auditor.fixes)))
    for entry in list(auditor.errors) + list(auditor.fixes):
        print("auditentry\t%s" % entry.message)
    layouts = [("*model", doc.modelspace())]
    for block in doc.blocks:
        if block.name.lower().startswith("*"):
            continue
        print("block\t%s" % block.name)
        layouts.append((block.name, block))
    for name, layout in layouts:
        for e in layout:
            t = e.dxftype()
            print("layer\t%s\t%s\t%s" % (name, t, e.dxf.layer))
            if t == "DIMENSION":
                print("dimension\t%s\t%s\t%s" % (name, r(e.get_measurement()), e.dxf.layer))
            if t == "INSERT":
                print("insert\t%s\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.name, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                             r(e.dxf.get("xscale", 1)), e.dxf.layer,
                                                             e.dxf.get("linetype", "BYLAYER")))
            elif t == "LWPOLYLINE":
                print("polyline\t%s\t%s\t%s\t%d" % (name, e.dxf.layer, e.dxf.get("linetype", "BYLAYER"),
                                                     1 if e.closed else 0))
            elif t == "MTEXT":
                print("mtext\t%s\t%s\t%s\t%s" % (name, e.plain_text().replace("\n", "|"), r(e.dxf.insert.x),
                                                 r(e.dxf.insert.y)))
            elif t == "TEXT":
                print("text\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.text, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                       r(e.dxf.height), e.dxf.layer))
            elif t in ("CIRCLE", "ARC"):
                print("circle\t%s\t%s\t%s\t%s\t%s" % (name, r(e.dxf.center.x), r(e.dxf.center.y), r(e.dxf.radius),
                                                       e.dxf.layer))
            elif t == "LINE":
                print("line\t%s\t%s\t%s\t%s\t%s\t%s" % (name, r(e.dxf.start.x), r(e.dxf.start.y), r(e.dxf.end.x),
                                                       r(e.dxf.end.y), e.dxf.layer))
    return doc


def outside_frame(doc):
    msp = doc.modelspace()
    frame = bbox.extents(e for e in msp if e.dxf.layer == "PC-图框")
    if not frame.has_data:
        return
    lo, hi = frame.extmin, frame.extmax
    for e in msp:
        # The contents page ("PC-目录") stands beside the sheet in a frame of its own.
        if e.dxftype() not in ("INSERT", "LINE") or e.dxf.layer in ("PC-图框", "PC-目录"):
            continue
        try:
            b = bbox.extents([e])
        except ezdxf.DXFError:
            continue
        if b.has_data and (b.extmin.x < lo.x or b.extmin.y < lo.y or b.extmax.x > hi.x or b.extmax.y > hi.y):
            print("outside\t%s\t%s\t%s" % (e.dxftype(), e.dxf.layer, e.dxf.name if e.dxftype() == "INSERT" else ""))


if __name__ == "__main__":
    outside_frame(main(sys.argv[1]))
