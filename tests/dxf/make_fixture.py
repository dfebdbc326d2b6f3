#!/usr/bin/python3
"""Writes the reading fixture with ezdxf: nested blocks, an insert with attributes, a hatch with an
edge loop, an MLINE with its style, and an image. Arguments: the file to write."""
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
inner = doc.blocks.new("INNER", base_point=(1, 2))
inner.add_line((0, 0), (10, 0), dxfattribs={"layer": "L1", "color": 3})
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (5, 5))
outer.add_attdef("TAG", (0, 0), dxfattribs={"height": 2.5})
outer.add_circle((0, 0), 4)
ref = msp.add_blockref("OUTER", (100, 200), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
ref.add_attrib("TAG", "value 1", (100, 200))
hatch = msp.add_hatch(color=5)
path = hatch.paths.add_edge_path()
path.add_line((0, 0), (10, 0))
path.add_arc((10, 5), 5, -90, 90)
path.add_line((10, 10), (0, 0))
msp.add_mline([(0, 0), (10, 0), (10, 10)])
image_def = doc.add_image_def("pic.png", size_in_pixel=(64, 32))
msp.add_image(image_def, insert=(50, 50), size_in_units=(6.4, 3.2))
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0), (4, 4)], format="xyseb", dxfattribs={"closed": True})
msp.add_text("ÄÖ 汉字", dxfattribs={"height": 3, "insert": (7, 8)})
doc.saveas(sys.argv[1])
