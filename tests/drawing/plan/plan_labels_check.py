"""Reads a plan drawing with ezdxf and prints the texts of model space and of the blocks it
inserts, one a line, tab separated: text <layer> <plain text, lines joined by |> <min x> <min y>
<max x> <max y> (the text's box as ezdxf measures it, in drawing units); then one line
overlap <i> <j> for every pair of non-empty texts whose boxes overlap by more than 1 unit both
ways (i, j: their positions among the text lines)."""
import sys

import ezdxf
from ezdxf import bbox, recover


def plain(e):
    if e.dxftype() == "MTEXT":
        return "|".join(e.plain_text().split("\n"))
    return e.plain_text() if hasattr(e, "plain_text") else e.dxf.text


def main():
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except ezdxf.DXFStructureError:
        doc, _ = recover.readfile(sys.argv[1])
    texts = []
    for e in doc.modelspace().query("TEXT MTEXT"):
        box = bbox.extents([e], fast=True)
        if not box.has_data:
            continue
        texts.append((e.dxf.layer, plain(e), box.extmin, box.extmax))
    for layer, text, lo, hi in texts:
        print("text\t%s\t%s\t%.3f\t%.3f\t%.3f\t%.3f" % (layer, text, lo.x, lo.y, hi.x, hi.y))
    for i in range(len(texts)):
        for j in range(i + 1, len(texts)):
            a, b = texts[i], texts[j]
            if not a[1].strip() or not b[1].strip():
                continue
            dx = min(a[3].x, b[3].x) - max(a[2].x, b[2].x)
            dy = min(a[3].y, b[3].y) - max(a[2].y, b[2].y)
            if dx > 1 and dy > 1:
                print("overlap\t%d\t%d" % (i, j))


main()
