#!/usr/bin/python3
"""Writes resource/dwg/contents.dxf: the contents page that drawing sets insert for their sheet
list, in sheet millimetres, matching the default contents layout (page 210 x 297.6, 21 rows
between y 28.47 and 238.1, the name column from x 48.8 to 130.8)."""
import sys

import ezdxf

PAGE_W, PAGE_H = 210.0, 297.6
TOP, BOTTOM, ROWS = 238.1, 28.47, 21
NAME_L, NAME_R = 48.8, 130.8
# Column edges: serial | number | name | size
EDGES = [8.0, 20.8, 46.3, 133.3, 160.0]
HEADER = 10.0


def main(path):
    doc = ezdxf.new("R2007", setup=False)
    doc.layers.add("PC-目录", color=7)
    doc.styles.add("TK_Text", font="simsun.ttf")
    msp = doc.modelspace()
    attribs = {"layer": "PC-目录"}
    msp.add_lwpolyline([(0, 0), (PAGE_W, 0), (PAGE_W, PAGE_H), (0, PAGE_H)], close=True, dxfattribs=attribs)
    rh = (TOP - BOTTOM) / ROWS
    for k in range(ROWS + 1):
        y = TOP - k * rh
        msp.add_line((EDGES[0], y), (EDGES[-1], y), dxfattribs=attribs)
    msp.add_line((EDGES[0], TOP + HEADER), (EDGES[-1], TOP + HEADER), dxfattribs=attribs)
    for x in EDGES:
        msp.add_line((x, BOTTOM), (x, TOP + HEADER), dxfattribs=attribs)
    text = dict(attribs, style="TK_Text")
    msp.add_text("图纸目录", height=7.0, dxfattribs=text).set_placement(
        (PAGE_W / 2, TOP + HEADER + 12), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    for (left, right), caption in zip(zip(EDGES, EDGES[1:]), ("序号", "图号", "图纸名称", "图幅")):
        msp.add_text(caption, height=3.5, dxfattribs=text).set_placement(
            ((left + right) / 2, TOP + HEADER / 2), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resource/dwg/contents.dxf")
