#!/usr/bin/python3
"""Writes tests/data/dxf/hostile/kinds-not-drawn.dxf with ezdxf: a line beside kinds no floor
drawing shows (points, a construction line, a ray, a spline, a hatch, a dimension, a leader, a
trace), and a block holding a spline inserted three times. Argument: the file to write."""
import sys

import ezdxf

doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_line((0, 0), (1000, 0))
msp.add_point((10, 10))
msp.add_point((20, 10))
msp.add_xline((0, 0), (1, 0))
msp.add_ray((0, 0), (0, 1))
msp.add_spline([(0, 0), (100, 50), (200, 0), (300, 50)])
hatch = msp.add_hatch(color=2)
hatch.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True)
msp.add_linear_dim(base=(0, 200), p1=(0, 0), p2=(1000, 0)).render()
msp.add_leader([(0, 0), (50, 50), (100, 50)])
msp.add_trace([(0, 0), (10, 0), (0, 10), (10, 10)])
block = doc.blocks.new("CURVE")
block.add_spline([(0, 0), (10, 5), (20, 0)])
for x in (0, 100, 200):
    msp.add_blockref("CURVE", (x, 500))
doc.saveas(sys.argv[1])
