# Reads a drawing written by the dimension output with ezdxf and prints, tab separated, the
# audit result and the fields of the dimensions, texts, inserts, lines and circles of the
# model space, for the layout tests to compare with what they wrote.
import sys

import ezdxf


def dstyle(entity):
    """DSTYLE override pairs of the ACAD extended data: {group code: value}."""
    out = {}
    if not entity.has_xdata('ACAD'):
        return out
    tags = list(entity.get_xdata('ACAD'))
    i = 0
    while i + 1 < len(tags):
        if tags[i].code == 1070 and tags[i + 1].code in (1040, 1070):
            out[int(tags[i].value)] = float(tags[i + 1].value)
            i += 2
        else:
            i += 1
    return out


doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print('AUDIT\t%d\t%d' % (len(auditor.errors), len(auditor.fixes)))
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'DIMENSION':
        o = dstyle(e)
        p1, p2 = e.dxf.defpoint2, e.dxf.defpoint3
        print('DIM\t%s\t%s\t%g\t%.6f\t%s\t%s\t%s\t%.6f\t%.6f\t%.6f\t%.6f' % (
            e.dxf.layer, e.dxf.dimstyle, e.dxf.get('angle', 0.0), e.get_measurement(), e.dxf.get('text', ''),
            repr(o.get(40)), repr(o.get(144)), p1.x, p1.y, p2.x, p2.y))
    elif t == 'MTEXT':
        print('MTEXT\t%s\t%d\t%g\t%s' % (e.dxf.layer, e.dxf.attachment_point, e.dxf.char_height, e.text))
    elif t == 'INSERT':
        print('INSERT\t%s\t%s' % (e.dxf.layer, e.dxf.name))
    elif t == 'LINE':
        print('LINE\t%s' % e.dxf.layer)
    elif t == 'CIRCLE':
        print('CIRCLE\t%s\t%g' % (e.dxf.layer, e.dxf.radius))
