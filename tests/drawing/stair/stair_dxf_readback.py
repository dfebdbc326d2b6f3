#!/usr/bin/python3
"""Reads a stair drawing with ezdxf and prints, one "key<TAB>values" a line:
  audit    errors and fixes of ezdxf's audit
  insert   layout, block name, x, y, x scale, layer of every INSERT
  ents     layout, entity type, layer, line type, count (entities grouped)
  mtext    layout, text (plain, paragraphs joined by "|"), x, y, char height of every MTEXT
  dim      layout, style, DIMSCALE override, measurement, text override of every DIMENSION
  poly     layout, layer, closed flag, point count, min x, min y, max x, max y of every LWPOLYLINE
  extent   layout, min x, min y, max x, max y of its LINE, LWPOLYLINE and CIRCLE entities
  box      block name, layer, min x, min y, max x, max y of every model-space INSERT as drawn
           (nested inserts included)"""
import collections
import sys

import ezdxf
from ezdxf import bbox


def r(v):
    return "%.3f" % float(v)


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit\t%d\t%d" % (len(auditor.errors), len(auditor.fixes)))
    layouts = [("*model", doc.modelspace())]
    for block in doc.blocks:
        if block.name.lower().startswith("*"):
            continue
        layouts.append((block.name, block))
    for name, layout in layouts:
        counts = collections.Counter()
        xs, ys = [], []
        for e in layout:
            t = e.dxftype()
            counts[(t, e.dxf.get("layer", ""), e.dxf.get("linetype", "BYLAYER"))] += 1
            if t == "INSERT":
                print("insert\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.name, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                       r(e.dxf.get("xscale", 1)), e.dxf.layer))
                if name == "*model":
                    b = bbox.extents([e])
                    if b.has_data:
                        print("box\t%s\t%s\t%s\t%s\t%s\t%s" % (e.dxf.name, e.dxf.layer, r(b.extmin.x), r(b.extmin.y),
                                                               r(b.extmax.x), r(b.extmax.y)))
            elif t == "DIMENSION":
                scale = e.override().get("dimscale", None)
                try:
                    measured = e.get_measurement()
                except Exception:  # noqa: BLE001 - a measurement ezdxf cannot make is reported
                    measured = float("nan")
                print("dim\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.dimstyle, "none" if scale is None else r(scale),
                                                   r(measured), e.dxf.get("text", "")))
            elif t == "LWPOLYLINE":
                pts = [(p[0], p[1]) for p in e.get_points()]
                print("poly\t%s\t%s\t%d\t%d\t%s\t%s\t%s\t%s" % (
                    name, e.dxf.layer, 1 if e.closed else 0, len(pts), r(min(p[0] for p in pts)),
                    r(min(p[1] for p in pts)), r(max(p[0] for p in pts)), r(max(p[1] for p in pts))))
                xs += [p[0] for p in pts]
                ys += [p[1] for p in pts]
            elif t == "LINE":
                xs += [e.dxf.start.x, e.dxf.end.x]
                ys += [e.dxf.start.y, e.dxf.end.y]
            elif t == "CIRCLE":
                xs += [e.dxf.center.x - e.dxf.radius, e.dxf.center.x + e.dxf.radius]
                ys += [e.dxf.center.y - e.dxf.radius, e.dxf.center.y + e.dxf.radius]
            elif t == "MTEXT":
                text = e.plain_text().replace("\n", "|")
                print("mtext\t%s\t%s\t%s\t%s\t%s" % (name, text, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                     r(e.dxf.get("char_height", 0))))
        if xs:
            print("extent\t%s\t%s\t%s\t%s\t%s" % (name, r(min(xs)), r(min(ys)), r(max(xs)), r(max(ys))))
        for (t, layer, ltype), n in sorted(counts.items()):
            print("ents\t%s\t%s\t%s\t%s\t%d" % (name, t, layer, ltype, n))


if __name__ == "__main__":
    main(sys.argv[1])
