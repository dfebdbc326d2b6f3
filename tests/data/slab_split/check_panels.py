"""Checks cut slab panels with GEOS (shapely). Input JSON on stdin:
{"slab": [[x, z], ...], "panels": [{"outer": [...], "holes": [[...], ...]}, ...],
 "items": [[[x, z], ...], ...], "joints": [[x0, x1], ...], "dropped": 0.0}
Prints "ok" or the first failed check."""
import json
import sys

from shapely.geometry import Polygon, box
from shapely.ops import unary_union

data = json.load(sys.stdin)
slab = Polygon(data["slab"])
panels = [Polygon(p["outer"], p["holes"]) for p in data["panels"]]
items = [Polygon(i) for i in data["items"]]
zmin, zmax = slab.bounds[1] - 1, slab.bounds[3] + 1
joints = [box(a, zmin, b, zmax) for a, b in data["joints"]]
tol = 1e-6  # 1 mm² in m²

for i, p in enumerate(panels):
    if not p.is_valid:
        sys.exit(f"panel {i} is not a valid polygon")
    if p.difference(slab).area > tol:
        sys.exit(f"panel {i} reaches outside the slab")
    for j in range(i + 1, len(panels)):
        if p.intersection(panels[j]).area > tol:
            sys.exit(f"panels {i} and {j} overlap")
    for k, it in enumerate(items):
        if p.intersection(it).area > tol:
            sys.exit(f"item {k} is not cut out of panel {i}")
# Joint positions come from single-precision sums, so a joint may reach a few micrometres into a
# panel: the joints and items count where no panel is.
rest = unary_union(joints + items).intersection(slab).difference(unary_union(panels))
total = sum(p.area for p in panels) + rest.area + data.get("dropped", 0.0)
if abs(total - slab.area) > tol:
    covered = unary_union(panels + joints + items)
    overlap = unary_union(panels).intersection(unary_union(joints)).area
    sys.exit(f"panels + joints + items = {total}, slab = {slab.area}, "
             f"uncovered {slab.difference(covered).area}, panels over joints {overlap}, "
             f"joints {data['joints']}, panel bounds {[p.bounds for p in panels]}")
print("ok")
