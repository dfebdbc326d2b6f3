#!/usr/bin/python3
"""Reads sheet drawings with ezdxf and prints one line per model-space entity that reaches past
the inner drawing border of every sheet: "past<TAB>FILE<TAB>TYPE<TAB>LAYER<TAB>MM<TAB>TEXT", MM the
distance past the nearest sheet's border on paper. A sheet is an insert of the built-in title block
("tz_template", on "PC-图框"): its inner border runs from (25, 10) to (584, 410) of the block, at the
insert's scale. The frames themselves, the contents pages ("PC-目录") with their rows and the cross
and note over a sheet that repeats another are not looked at. Each file ends with "sheets<TAB>FILE<TAB>N"."""
import sys

import ezdxf
from ezdxf import bbox


def main(paths):
    for path in paths:
        msp = ezdxf.readfile(path).modelspace()
        borders, pages = [], []
        for e in msp.query("INSERT"):
            if e.dxf.name == "tz_template" and e.dxf.layer == "PC-图框":
                s, x, y = e.dxf.xscale, e.dxf.insert.x, e.dxf.insert.y
                borders.append((x + 25 * s, y + 10 * s, x + 584 * s, y + 410 * s, s))
            elif e.dxf.layer == "PC-目录":
                pages.append(bbox.extents([e]))
        cache = bbox.Cache()
        for e in msp:
            if e.dxf.layer in ("PC-图框", "PC-目录"):
                continue
            if e.dxftype() == "LINE" and e.dxf.layer == "PC-text":
                continue  # the cross over a sheet that repeats another, corner to corner
            b = bbox.extents([e], cache=cache)
            if not b.has_data:
                continue
            if any(p.extmin.x <= b.extmin.x and b.extmax.x <= p.extmax.x and p.extmin.y <= b.extmin.y
                   and b.extmax.y <= p.extmax.y for p in pages):
                continue
            text = ""
            if e.dxftype() == "MTEXT":
                text = e.plain_text().replace("\n", " ")
                if text.startswith("重复图纸"):
                    continue
            elif e.dxftype() == "TEXT":
                text = e.dxf.text

            def past(d):
                return max(d[0] - b.extmin.x, b.extmax.x - d[2], d[1] - b.extmin.y, b.extmax.y - d[3]) / d[4]

            if not borders:
                continue
            nearest = min(past(d) for d in borders)
            if nearest > 0.2:
                print("past\t%s\t%s\t%s\t%.1f\t%s" % (path, e.dxftype(), e.dxf.layer, nearest, text))
        print("sheets\t%s\t%d" % (path, len(borders)))


main(sys.argv[1:])
