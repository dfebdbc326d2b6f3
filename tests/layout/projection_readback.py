# Reads a drawing of projected bars with ezdxf and prints, tab separated, the audit result and
# the fields of every line, arc, circle and ellipse (block contents included, in world
# coordinates of the block definition), and for each ellipse the largest distance of 64 sampled
# points from the circle it stands for (centre, radius = major axis length), projected along the
# ellipse's minor axis back onto the circle's plane.
import math
import sys

import ezdxf
from ezdxf.math import ConstructionEllipse

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print('AUDIT\t%d' % len(auditor.errors))


def entities():
    for e in doc.modelspace():
        if e.dxftype() == 'INSERT':
            base = e.dxf.insert
            block = doc.blocks.get(e.dxf.name)
            for be in block:
                yield be, base
        else:
            yield e, None


for e, base in entities():
    t = e.dxftype()
    bx, by = (base.x, base.y) if base is not None else (0.0, 0.0)
    if t == 'LINE':
        s, f = e.dxf.start, e.dxf.end
        print('LINE\t%s\t%.4f\t%.4f\t%.4f\t%.4f' % (e.dxf.layer, s.x + bx, s.y + by, f.x + bx, f.y + by))
    elif t == 'ARC':
        c = e.dxf.center
        print('ARC\t%s\t%.4f\t%.4f\t%.4f\t%.6f\t%.6f' % (e.dxf.layer, c.x + bx, c.y + by, e.dxf.radius,
                                                    e.dxf.start_angle, e.dxf.end_angle))
    elif t == 'CIRCLE':
        c = e.dxf.center
        print('CIRCLE\t%s\t%.4f\t%.4f\t%.4f' % (e.dxf.layer, c.x + bx, c.y + by, e.dxf.radius))
    elif t == 'ELLIPSE':
        c = e.dxf.center
        major = e.dxf.major_axis
        ratio = e.dxf.ratio
        ce = ConstructionEllipse(center=c, major_axis=major, ratio=ratio, start_param=e.dxf.start_param,
                                 end_param=e.dxf.end_param)
        r = major.magnitude
        worst = 0.0
        minor = ce.minor_axis.normalize() if ratio > 0 else None
        for p in ce.vertices([ce.start_param + (ce.end_param - ce.start_param) * k / 63.0 for k in range(64)]):
            d = p - c
            # Stretch the minor-axis component back by 1/ratio: the point on the seen circle.
            along = d.dot(minor) if minor is not None else 0.0
            q = d + minor * (along / ratio - along) if minor is not None else d
            worst = max(worst, abs(q.magnitude - r))
        print('ELLIPSE\t%s\t%.4f\t%.4f\t%.4f\t%.6f\t%.6f' % (e.dxf.layer, c.x + bx, c.y + by, r, ratio, worst))
