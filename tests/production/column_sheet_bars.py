#!/usr/bin/python3
"""Reads an exported column drawing with ezdxf and prints, one "key<TAB>values" a line:
  audit      errors and fixes of ezdxf's audit
  layer      layer and number of entities on it, over model space and every block
  dimension  block, layer, measurement, angle, the point the dimension line passes through (x, y)
             and the two measured points (x, y each) of every DIMENSION
  table      block and text of every TEXT and MTEXT of each block holding "钢筋明细表"
"""
import collections
import sys

import ezdxf


def texts(layout):
    for e in layout:
        if e.dxftype() == "TEXT":
            yield e.dxf.text
        elif e.dxftype() == "MTEXT":
            yield e.plain_text()


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit\t%d\t%d" % (len(auditor.errors), len(auditor.fixes)))
    layers = collections.Counter()
    for block in doc.blocks:
        name = block.name
        for e in block:
            layers[e.dxf.layer] += 1
            if e.dxftype() == "DIMENSION":
                line = e.dxf.get("defpoint", (0, 0))
                p2, p3 = e.dxf.get("defpoint2", (0, 0)), e.dxf.get("defpoint3", (0, 0))
                print("dimension\t%s\t%s\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f" % (
                    name, e.dxf.layer, e.get_measurement(), e.dxf.get("angle", 0), line[0], line[1], p2[0], p2[1],
                    p3[0], p3[1]))
        found = list(texts(block))
        if any("钢筋明细表" in t for t in found):
            for t in found:
                print("table\t%s\t%s" % (name, t.replace("\n", "\\n")))
    for layer, count in sorted(layers.items()):
        print("layer\t%s\t%d" % (layer, count))


if __name__ == "__main__":
    main(sys.argv[1])
