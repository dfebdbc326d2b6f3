#!/usr/bin/python3
"""Reads sheet drawings with ezdxf and checks the names in each sheet's title cell: the MTEXT on
"PC-textName" standing in the "图名" cell of a built-in title block ("tz_template" on "PC-图框",
the cell from (519, 46) to (584, 92) of the block, above the "工程编号" row) must fit that cell
once ezdxf lays its words out in the MTEXT's box width. Prints "cell<TAB>FILE<TAB>N" (names
texts found) and one line "fault ..." for each text that reaches past its cell."""
import sys

import ezdxf
from ezdxf.tools import text_size


def main(paths):
    for path in paths:
        msp = ezdxf.readfile(path).modelspace()
        cells = []
        for e in msp.query('INSERT[layer=="PC-图框"]'):
            if e.dxf.name == "tz_template":
                s, x, y = e.dxf.xscale, e.dxf.insert.x, e.dxf.insert.y
                cells.append((x + 519 * s, y + 46 * s, x + 584 * s, y + 92 * s))
        found = 0
        for t in msp.query('MTEXT[layer=="PC-textName"]'):
            p = t.dxf.insert
            cell = next((c for c in cells if c[0] <= p.x <= c[2] and c[1] <= p.y <= c[3]), None)
            if cell is None:
                continue
            found += 1
            size = text_size.mtext_size(t)
            w, h = size.total_width, size.total_height
            # Attachment 5: the text's middle at the insert point.
            x0, x1, y0, y1 = p.x - w / 2, p.x + w / 2, p.y - h / 2, p.y + h / 2
            if x0 < cell[0] - 1 or x1 > cell[2] + 1 or y0 < cell[1] - 1 or y1 > cell[3] + 1:
                print("fault %s: %r (%.0f x %.0f) past its cell (%.0f x %.0f)"
                      % (path, t.plain_text()[:60], w, h, cell[2] - cell[0], cell[3] - cell[1]))
        print("cell\t%s\t%d" % (path, found))


main(sys.argv[1:])
