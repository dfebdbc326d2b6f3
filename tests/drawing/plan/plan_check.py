"""Reads a floor plan drawing with ezdxf and prints one fact a line, tab separated:
audit <errors> <fixes>; entity <type> <layer> and, by type, insert <name> <x> <y> <xscale>
<yscale> <rotation degrees>, hatch <pattern> <solid> <pattern lines as angle/base/offset>
<seed points> <boundary vertex count>, polyline <closed> <vertex count> <first x> <first y>, line <x0> <y0> <x1> <y1>,
text <x> <y> <height> <valign> <text>, circle <x> <y> <r>, mtext <x> <y> <plain text, lines joined by |>,
dimension <measurement mm> <def point x> <def point y>. Entities of model space and of every
block; block entities start with "in <block name>"."""
import sys

import ezdxf
from ezdxf import recover


def fmt(v):
    return "%.6f" % v


def describe(e):
    kind = e.dxftype()
    out = [kind, e.dxf.layer]
    if kind == "INSERT":
        out += [e.dxf.name, fmt(e.dxf.insert.x), fmt(e.dxf.insert.y), fmt(e.dxf.xscale), fmt(e.dxf.yscale),
                fmt(e.dxf.rotation)]
    elif kind == "HATCH":
        lines = []
        if e.pattern is not None:
            for line in e.pattern.lines:
                lines.append("%s/%s,%s/%s,%s/%d" % (fmt(line.angle), fmt(line.base_point[0]), fmt(line.base_point[1]),
                                                   repr(line.offset[0]), repr(line.offset[1]), len(line.dash_length_items)))
        seeds = ";".join("%s,%s" % (repr(s[0]), repr(s[1])) for s in e.seeds)
        counts = ",".join(str(len(p.vertices)) if hasattr(p, "vertices") else "edges%d" % len(p.edges)
                          for p in e.paths)
        out += [e.dxf.pattern_name, str(e.dxf.solid_fill), ";".join(lines), seeds, counts,
                repr(e.dxf.get("pixel_size", 0.0))]
    elif kind == "LWPOLYLINE":
        first = e.get_points("xy")[0] if len(e) else (0.0, 0.0)
        out += [str(int(e.closed)), str(len(e)), fmt(first[0]), fmt(first[1])]
    elif kind == "LINE":
        out += [fmt(e.dxf.start.x), fmt(e.dxf.start.y), fmt(e.dxf.end.x), fmt(e.dxf.end.y)]
    elif kind == "TEXT":
        out += [fmt(e.dxf.insert.x), fmt(e.dxf.insert.y), fmt(e.dxf.height), str(e.dxf.valign), e.dxf.text]
    elif kind == "CIRCLE":
        out += [fmt(e.dxf.center.x), fmt(e.dxf.center.y), fmt(e.dxf.radius)]
    elif kind == "MTEXT":
        out += [fmt(e.dxf.insert.x), fmt(e.dxf.insert.y), e.plain_text().replace("\n", "|")]
    elif kind == "DIMENSION":
        out += [fmt(e.get_measurement()), fmt(e.dxf.defpoint.x), fmt(e.dxf.defpoint.y)]
    return out


def main(path):
    with open(path, "rb") as f:
        binary = f.read(22) == b"AutoCAD Binary DXF\r\n\x1a\x00"
    if binary:
        # ezdxf's recover loader reads text files only; its plain reader takes both forms.
        doc = ezdxf.readfile(path)
        audits = [doc.audit()]
    else:
        doc, auditor = recover.readfile(path)
        audits = [auditor, doc.audit()]
    print("audit\t%d\t%d" % (sum(len(a.errors) for a in audits), sum(len(a.fixes) for a in audits)))
    for entry in [e for a in audits for e in a.errors]:
        print("auditmessage\t%s" % entry.message)
    for e in doc.modelspace():
        print("\t".join(["entity"] + describe(e)))
    for block in doc.blocks:
        if block.name.startswith("*"):
            continue
        for e in block:
            print("\t".join(["in", block.name] + describe(e)))


if __name__ == "__main__":
    main(sys.argv[1])
