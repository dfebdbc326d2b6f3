"""Checks the shipped contents template with ezdxf, independently of the program's reader:
contents_template_check.py DXF L1 T1 R1 B1 [L2 T2 R2 B2 ...]

Each group of four numbers is a column rectangle of the default contents layout in template
metres (left, top, right, bottom). The drawing must pass ezdxf's audit, measure 210 x 297 mm,
and have a vertical table line at every rectangle's left edge and horizontal table lines at the
top and bottom of the last (the table body), each within 0.1 mm. Prints "ok" or what failed."""
import sys

import ezdxf
from ezdxf import bbox

TOL = 0.1
path = sys.argv[1]
values = [float(v) * 1000.0 for v in sys.argv[2:]]
rects = [values[i:i + 4] for i in range(0, len(values), 4)]
failures = []

doc = ezdxf.readfile(path)
auditor = doc.audit()
if auditor.has_errors:
    failures.append("audit: %d errors" % len(auditor.errors))
msp = doc.modelspace()
box = bbox.extents(msp)
if abs(box.size.x - 210.0) > TOL or abs(box.size.y - 297.0) > TOL:
    failures.append("size %.3f x %.3f" % (box.size.x, box.size.y))

vertical, horizontal = [], []
for line in msp.query("LINE"):
    s, e = line.dxf.start, line.dxf.end
    if abs(s.x - e.x) < 1e-6:
        vertical.append((s.x, min(s.y, e.y), max(s.y, e.y)))
    elif abs(s.y - e.y) < 1e-6:
        horizontal.append((s.y, min(s.x, e.x), max(s.x, e.x)))

body = rects[-1]
for left, top, right, bottom in rects:
    if not any(abs(x - left) <= TOL and y0 <= body[3] + TOL and y1 >= body[1] - TOL for x, y0, y1 in vertical):
        failures.append("no vertical line at x %.4f" % left)
for y in (body[1], body[3]):
    if not any(abs(yy - y) <= TOL and x0 <= body[0] + TOL and x1 >= body[2] - TOL for yy, x0, x1 in horizontal):
        failures.append("no horizontal line at y %.4f" % y)
if not any(abs(x - body[2]) <= TOL for x, _, _ in vertical):
    failures.append("no vertical line at the body's right edge %.4f" % body[2])

print("; ".join(failures) if failures else "ok")
sys.exit(1 if failures else 0)
