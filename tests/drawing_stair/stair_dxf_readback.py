#!/usr/bin/python3
"""Reads a stair drawing with ezdxf and prints, one "key<TAB>values" a line:
  audit    errors and fixes of ezdxf's audit
  insert   layout, block name, x, y, x scale, layer of every INSERT
  ents     layout, entity type, layer, line type, count (entities grouped)
  mtext    layout, text (plain, paragraphs joined by "|"), x, y, char height of every MTEXT
  dim      layout, style, DIMSCALE override, measurement, text override of every DIMENSION"""
import collections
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
        counts = collections.Counter()
        for e in layout:
            t = e.dxftype()
            counts[(t, e.dxf.get("layer", ""), e.dxf.get("linetype", "BYLAYER"))] += 1
            if t == "INSERT":
                print("insert\t%s\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.name, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                       r(e.dxf.get("xscale", 1)), e.dxf.layer))
            elif t == "DIMENSION":
                scale = e.override().get("dimscale", None)
                try:
                    measured = e.get_measurement()
                except Exception:  # noqa: BLE001 - a measurement ezdxf cannot make is reported
                    measured = float("nan")
                print("dim\t%s\t%s\t%s\t%s\t%s" % (name, e.dxf.dimstyle, "none" if scale is None else r(scale),
                                                   r(measured), e.dxf.get("text", "")))
            elif t == "MTEXT":
                text = e.plain_text().replace("\n", "|")
                print("mtext\t%s\t%s\t%s\t%s\t%s" % (name, text, r(e.dxf.insert.x), r(e.dxf.insert.y),
                                                     r(e.dxf.get("char_height", 0))))
        for (t, layer, ltype), n in sorted(counts.items()):
            print("ents\t%s\t%s\t%s\t%s\t%d" % (name, t, layer, ltype, n))


if __name__ == "__main__":
    main(sys.argv[1])
