#!/usr/bin/python3
"""Areas of a panel outline with openings by Shapely: argv[1] is a JSON list of closed rings
(x, z pairs), the first the panel edge, the others openings. Prints three lines: the area with
the openings kept ("gross"), less every opening ("net"), and less the openings at least 0.3 m
across in x or z ("large")."""
import json
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def main(rings):
    outer = Polygon(rings[0])
    holes = [Polygon(r) for r in rings[1:]]
    large = [h for h in holes if max(h.bounds[2] - h.bounds[0], h.bounds[3] - h.bounds[1]) >= 0.3 - 1e-6]
    print("gross\t%.6f" % outer.area)
    print("net\t%.6f" % outer.difference(unary_union(holes)).area if holes else "net\t%.6f" % outer.area)
    print("large\t%.6f" % outer.difference(unary_union(large)).area if large else "large\t%.6f" % outer.area)


if __name__ == "__main__":
    main(json.loads(sys.argv[1]))
