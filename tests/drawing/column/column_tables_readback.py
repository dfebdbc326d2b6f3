#!/usr/bin/python3
"""Reads a drawing with ezdxf and prints, one "key<TAB>values" a line:
  audit               errors and fixes of ezdxf's audit
  insert              layout, block name, x, y, x scale, layer of every INSERT
  mtext               layout, text (plain), x, y and character height of every MTEXT
  text                layout, text, x, y and height of every TEXT
  line                layout, x0, y0, x1, y1 of every LINE on "PC-表格线"
  block               name of every block definition (not layouts)"""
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
        print("block\t%s" % block.name)
        layouts.append((block.name, block))
    for name, layout in layouts:
        for e in layout:
            t = e.dxftype()
            if t == "INSERT":
                print("insert\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.name, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                         r(e.dxf.get("xscale", 1)), e.dxf.layer))
            elif t == "MTEXT":
                print("mtext\t%s\t%s\t%s\t%s\t%s" % (name, e.plain_text().replace("\n", "|"), r(e.dxf.insert.x),
                                                     r(e.dxf.insert.y), r(e.dxf.char_height)))
            elif t == "TEXT":
                print("text\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.text, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                    r(e.dxf.height)))
            elif t == "LINE" and e.dxf.layer == "PC-表格线":
                print("line\t%s\t%s\t%s\t%s\t%s" % (name, r(e.dxf.start.x), r(e.dxf.start.y), r(e.dxf.end.x),
                                                   r(e.dxf.end.y)))


if __name__ == "__main__":
    main(sys.argv[1])
