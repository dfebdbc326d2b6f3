#!/usr/bin/python3
"""Reads an overview drawing with ezdxf and prints, one "key<TAB>values" a line:
  audit   errors and fixes of ezdxf's audit
  mtext   layout, x, y, char height, attachment point, raw text (tabs and line ends escaped)
  gline   layout, x1, y1, x2, y2 of every LINE on the table layer "PC-表格线"
  line    layout, layer, x1, y1, x2, y2 of every other LINE, and of every LWPOLYLINE edge"""
import sys

import ezdxf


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
        for e in layout:
            t = e.dxftype()
            if t == "MTEXT":
                raw = e.text.replace("\t", "\\t").replace("\n", "\\n")
                print("mtext\t%s\t%s\t%s\t%s\t%d\t%s" % (name, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                         r(e.dxf.get("char_height", 0)),
                                                         e.dxf.get("attachment_point", 1), raw))
            elif t == "LINE":
                s, f = e.dxf.start, e.dxf.end
                if e.dxf.layer == "PC-表格线":
                    print("gline\t%s\t%s\t%s\t%s\t%s" % (name, r(s.x), r(s.y), r(f.x), r(f.y)))
                else:
                    print("line\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.layer, r(s.x), r(s.y), r(f.x), r(f.y)))
            elif t == "LWPOLYLINE":
                pts = [(p[0], p[1]) for p in e.get_points()]
                for a, b in zip(pts, pts[1:]):
                    print("line\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.layer, r(a[0]), r(a[1]), r(b[0]), r(b[1])))


if __name__ == "__main__":
    main(sys.argv[1])
