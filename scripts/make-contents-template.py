#!/usr/bin/python3
"""Writes resource/dwg/contents.dxf: the contents page that drawing sets insert for their sheet
list, drawn 1:1 in millimetres on an A4 page (210 x 297).

The table follows the fields of a new contents layout, which place every row's texts: the
drawing name in the table rectangle (template metres x 1000), the other texts at their column
anchors to the left or right of it, each a little inside its column.
  body (drawing-name column)  x 46.8125 .. 130.7694, y 28.4471 .. 238.132, 21 rows; the name
                              starts at 48.8125
  header row                  y 238.132 .. 267.8169 (header height 29.6849)
  column left edges           serial 9.8125 (text at 11.8125), number 21.8125 (text at 23.8125),
                              name 46.8125, size 130.7694 (text at 150.8125), scale 165.6694; right
                              edge of the table 200.1875
"""
import sys

import ezdxf

PAGE_W, PAGE_H = 210.0, 297.0
TOP, BOTTOM, ROWS = 238.132, 28.4471, 21
HEADER = 29.6849
# Left edges of serial | number | name | size | scale, then the table's right edge.
EDGES = [9.8125, 21.8125, 46.8125, 130.7694, 165.6694, 200.1875]
CAPTIONS = ("序号", "图号", "图纸名称", "图幅", "比例")


def main(path):
    doc = ezdxf.new("R2007", setup=False)
    doc.units = ezdxf.units.MM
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
        (PAGE_W / 2, (TOP + HEADER + PAGE_H) / 2), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    for (left, right), caption in zip(zip(EDGES, EDGES[1:]), CAPTIONS):
        msp.add_text(caption, height=3.5, dxfattribs=text).set_placement(
            ((left + right) / 2, TOP + HEADER / 2), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resource/dwg/contents.dxf")
