#!/usr/bin/python3
"""Compares what DXF drawings hold with ezdxf: every block in the order the file defines them and
the model space, each entity with its type and DXF attributes, the points of polylines and hatch
boundaries, the texts and the attributes of inserts. Handles and owners are left out, and a block
named by the drawing itself (lower-case hexadecimal digits only, 9 or more, from the time and a
counter) is called by its place in the block list instead, wherever it is named.

Usage: drawing_contents.py REFERENCE OTHER...
Prints one line per OTHER:
  same<TAB>file<TAB>blocks<TAB>entities
  differs<TAB>file<TAB>differing blocks/blocks<TAB>the first differing block: its entity there
        in the reference and in the other file"""
import re
import sys

import ezdxf

GENERATED = re.compile(r"^[0-9a-f]{9,}$")


def value_text(v, names):
    if isinstance(v, str):
        return names.get(v, v)
    if isinstance(v, float):
        return repr(v)
    if hasattr(v, "__iter__"):
        return "(" + ",".join(value_text(x, names) for x in v) + ")"
    return repr(v)


def entity_text(e, names):
    attribs = e.dxfattribs()
    for skip in ("handle", "owner"):
        attribs.pop(skip, None)
    parts = [e.dxftype()] + ["%s=%s" % (k, value_text(attribs[k], names)) for k in sorted(attribs)]
    t = e.dxftype()
    if t == "LWPOLYLINE":
        parts.append("points=" + value_text([tuple(p) for p in e.get_points("xyseb")], names))
    elif t == "MTEXT":
        parts.append("text=" + e.text)
    elif t == "INSERT":
        parts += [entity_text(a, names) for a in e.attribs]
    elif t == "HATCH":
        for path in e.paths:
            if hasattr(path, "vertices"):
                parts.append("path=" + value_text([tuple(v) for v in path.vertices], names))
            else:
                parts.append("path=" + value_text([str(edge) for edge in path.edges], names))
    return " ".join(parts)


def contents(path):
    doc = ezdxf.readfile(path)
    names = {}
    for i, block in enumerate(doc.blocks):
        if GENERATED.match(block.name):
            names[block.name] = "#%d" % i
    listing = []
    for i, block in enumerate(doc.blocks):
        listing.append((names.get(block.name, block.name), [entity_text(e, names) for e in block]))
    listing.append(("model space", [entity_text(e, names) for e in doc.modelspace()]))
    return listing


def main():
    reference = contents(sys.argv[1])
    for path in sys.argv[2:]:
        other = contents(path)
        entities = sum(len(b[1]) for b in other)
        differing = [i for i in range(max(len(reference), len(other)))
                     if i >= len(reference) or i >= len(other) or reference[i] != other[i]]
        if not differing:
            print("same\t%s\t%d\t%d" % (path, len(other), entities))
            continue
        i = differing[0]
        first = "block %d" % i
        if i < len(reference) and i < len(other):
            a, b = reference[i], other[i]
            first += " %s / %s" % (a[0], b[0])
            for k in range(max(len(a[1]), len(b[1]))):
                x = a[1][k] if k < len(a[1]) else "(none)"
                y = b[1][k] if k < len(b[1]) else "(none)"
                if x != y:
                    first += ": entity %d: %s / %s" % (k, x[:300], y[:300])
                    break
        print("differs\t%s\t%d/%d\t%s" % (path, len(differing), len(reference), first))


if __name__ == "__main__":
    main()
