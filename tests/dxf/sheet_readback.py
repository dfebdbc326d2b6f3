#!/usr/bin/python3
"""Reads a sheet drawing with ezdxf and prints what the sheet tests compare, one
"key<TAB>values" a line:
  audit             errors and fixes of ezdxf's audit
  extents.<block>   min x, min y, max x, max y of a block's entities (ezdxf.bbox), blocks with any
  xref.<block>      flags and xref path of an external-reference block
  frame.<block>     the polylines of a block on "PC-图框": points
  line.<layer>      x0, y0, x1, y1 of every LINE in model space and blocks on the layer
  mtext             text, char height, width (41), defined height (46), attachment
  attrib            tag, value, halign, align point 1 x y, align point 2 x y, height"""
import sys

import ezdxf
from ezdxf import bbox


def r(v):
    return "%.3f" % float(v)


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit\t%d\t%d" % (len(auditor.errors), len(auditor.fixes)))
    for err in auditor.errors:
        print("audit.error\t%s" % err.message)
    layouts = [doc.modelspace()] + [b for b in doc.blocks if not b.name.lower().startswith("*")]
    for block in doc.blocks:
        name = block.name
        if name.lower().startswith("*"):
            continue
        rec = block.block
        if rec.dxf.flags & 4:
            print("xref.%s\t%d\t%s" % (name, rec.dxf.flags, rec.dxf.get("xref_path", "")))
            continue
        ext = bbox.extents(block)
        if ext.has_data:
            print("extents.%s\t%s\t%s\t%s\t%s" % (name, r(ext.extmin.x), r(ext.extmin.y), r(ext.extmax.x),
                                                   r(ext.extmax.y)))
        if name == "tz_template":
            for e in block.query("LWPOLYLINE"):
                if e.dxf.layer == "PC-图框" and len(e) == 5:
                    print("frame.%s\t%s" % (name, "\t".join(r(p[0]) + "," + r(p[1]) for p in e.get_points("xy"))))
    for layout in layouts:
        for e in layout:
            t = e.dxftype()
            if t == "LINE":
                print("line.%s\t%s\t%s\t%s\t%s" % (e.dxf.layer, r(e.dxf.start.x), r(e.dxf.start.y), r(e.dxf.end.x),
                                                   r(e.dxf.end.y)))
            elif t == "MTEXT":
                print("mtext\t%s\t%s\t%s\t%s\t%d" % (e.text, r(e.dxf.char_height), r(e.dxf.get("width", 0)),
                                                     r(e.dxf.get("defined_height", 0)),
                                                     e.dxf.get("attachment_point", 0)))
            elif t == "INSERT":
                for a in e.attribs:
                    print("attrib\t%s\t%s\t%d\t%s\t%s\t%s\t%s\t%s" % (
                        a.dxf.tag, a.dxf.text, a.dxf.get("halign", 0), r(a.dxf.insert.x), r(a.dxf.insert.y),
                        r(a.dxf.get("align_point", (0, 0, 0))[0]), r(a.dxf.get("align_point", (0, 0, 0))[1]),
                        r(a.dxf.height)))


if __name__ == "__main__":
    main(sys.argv[1])
