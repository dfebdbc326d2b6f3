#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints what it finds, one "key<TAB>value" a line, for the tests
to compare with what the program wrote. Keys:
  audit.errors, audit.fixes            ezdxf's audit of the file (must be 0 and 0)
  layer.<name>                         colour and line type
  ltype.<name>                         element count and total length
  style.<name>                         font, width factor, big font
  dimstyle.<name>.<var>                selected variables (dimblk, dimtxsty names resolved)
  appid.<name>                         1
  vport.<name>                         centre x, centre y, height
  block.<name>                         entity count, base point x, base point y
  <space>.<index>                      one line per entity: type, handle, layer, colour and fields
  hatch.<handle>.<path>                boundary path type and the source objects' handles and types
  handles.max, header.$HANDSEED        the largest handle in the file and the seed
  extents                              min x, min y, max x, max y of model space (inserts expanded)
  comment                              the header comment
Exit code 0 even when the audit finds errors: the tests read the counts."""
import sys

import ezdxf
from ezdxf import bbox


def num(v):
    return repr(float(v))


def pt(v):
    return num(v[0]) + "," + num(v[1])


def entity_fields(e):
    t = e.dxftype()
    d = e.dxf
    f = [t, d.handle, d.layer, str(d.get("color", 256)), d.get("linetype", "BYLAYER")]
    if t == "LINE":
        f += [pt(d.start), pt(d.end)]
    elif t == "CIRCLE":
        f += [pt(d.center), num(d.radius), num(d.extrusion[2])]
    elif t == "ARC":
        f += [pt(d.center), num(d.radius), num(d.start_angle), num(d.end_angle)]
    elif t == "LWPOLYLINE":
        f += [str(int(e.closed)), num(d.get("const_width", 0))]
        f += [pt(p) + "," + num(p[4]) for p in e.get_points("xyseb")]
    elif t == "TEXT":
        f += [e.dxf.text, pt(d.insert), num(d.height), num(d.get("width", 1.0))]
    elif t == "MTEXT":
        f += [e.text, pt(d.insert), num(d.char_height), num(d.get("width", 0)),
              num(d.get("defined_height", 0)), str(d.get("attachment_point", 0))]
    elif t == "INSERT":
        f += [d.name, pt(d.insert), num(d.get("xscale", 1)), num(d.get("yscale", 1)),
              num(d.get("rotation", 0)), num(d.extrusion[2]), str(len(e.attribs))]
    elif t == "HATCH":
        f += [d.pattern_name, str(d.solid_fill), str(len(e.paths)), str(len(e.seeds))]
    elif t == "DIMENSION":
        f += [str(d.dimtype), d.get("dimstyle", ""), pt(d.defpoint), pt(d.get("text_midpoint", (0, 0))),
              pt(d.get("defpoint2", (0, 0))), pt(d.get("defpoint3", (0, 0))), pt(d.get("defpoint4", (0, 0))),
              pt(d.get("defpoint5", (0, 0))), num(d.get("angle", 0))]
    elif t == "ELLIPSE":
        f += [pt(d.center), pt(d.major_axis), num(d.ratio)]
    return f


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    out = []
    out.append(("audit.errors", str(len(auditor.errors))))
    out.append(("audit.fixes", str(len(auditor.fixes))))
    for err in auditor.errors:
        out.append(("audit.error", str(err.message)))
    for fix in auditor.fixes:
        out.append(("audit.fix", str(fix.message)))
    try:
        from ezdxf import comments
        out.append(("comment", "|".join(str(t.value) for t in comments.from_file(sys.argv[1]))))
    except Exception:  # binary files hold no comment
        out.append(("comment", ""))
    for layer in doc.layers:
        out.append(("layer." + layer.dxf.name, str(layer.dxf.color) + "\t" + layer.dxf.linetype))
    for lt in doc.linetypes:
        pattern = lt.pattern_tags.tags if hasattr(lt, "pattern_tags") else None
        count = ""
        length = ""
        if pattern is not None:
            for tag in pattern:
                if tag.code == 73:
                    count = str(tag.value)
                if tag.code == 40:
                    length = num(tag.value)
        out.append(("ltype." + lt.dxf.name, count + "\t" + length))
    for st in doc.styles:
        out.append(("style." + st.dxf.name, st.dxf.get("font", "") + "\t" + num(st.dxf.get("width", 1)) + "\t" +
                    st.dxf.get("bigfont", "")))
    for ds in doc.dimstyles:
        name = ds.dxf.name
        for var in ("dimasz", "dimexo", "dimdli", "dimexe", "dimdle", "dimtxt", "dimcen", "dimgap", "dimtad",
                    "dimtofl", "dimtix", "dimclrt", "dimdec", "dimtmove", "dimscale"):
            out.append(("dimstyle.%s.%s" % (name, var), str(ds.dxf.get(var, ""))))
        out.append(("dimstyle.%s.dimblk" % name, ds.dxf.get("dimblk", "")))
        txsty = ds.dxf.get("dimtxsty", "")
        out.append(("dimstyle.%s.dimtxsty" % name, str(txsty)))
    for app in doc.appids:
        out.append(("appid." + app.dxf.name, "1"))
    for vp in doc.viewports:
        out.append(("vport." + vp.dxf.name, num(vp.dxf.center[0]) + "\t" + num(vp.dxf.center[1]) + "\t" +
                    num(vp.dxf.height)))
    order = []
    for block in doc.blocks:
        if block.name.lower() in ("*model_space", "*paper_space"):
            continue
        order.append(block.name)
        out.append(("block." + block.name, str(len(block)) + "\t" + pt(block.block.dxf.base_point)))
        for i, e in enumerate(block):
            out.append(("blockent.%s.%d" % (block.name, i), "\t".join(entity_fields(e))))
    out.append(("blockorder", "\t".join(order)))
    # Handles as the file holds them (ezdxf adds records of its own while loading).
    max_handle = 0
    try:
        with open(sys.argv[1], "rb") as f:
            lines = f.read().decode("utf-8", "replace").splitlines()
        for i in range(0, len(lines) - 1, 2):
            if lines[i].strip() in ("5", "105") and (i == 0 or lines[i - 1].strip() != "$HANDSEED"):
                max_handle = max(max_handle, int(lines[i + 1].strip(), 16))
    except ValueError:
        max_handle = -1  # binary file
    out.append(("handles.max", str(max_handle)))
    out.append(("header.$HANDSEED", str(int(doc.header.get("$HANDSEED", "0"), 16))))
    for name in ("$DIMSTYLE", "$DIMTXT", "$DIMASZ", "$DIMSCALE"):
        if name in doc.header:
            out.append(("header." + name, str(doc.header.get(name))))
    for i, e in enumerate(doc.modelspace()):
        out.append(("model.%d" % i, "\t".join(entity_fields(e))))
    for e in doc.entitydb.values():
        if e.dxftype() != "HATCH" or not e.is_alive:
            continue
        for i, p in enumerate(e.paths):
            sources = getattr(p, "source_boundary_objects", [])
            kinds = []
            for h in sources:
                target = doc.entitydb.get(h)
                kinds.append(h + ":" + (target.dxftype() if target is not None else "MISSING"))
            out.append(("hatch.%s.%d" % (e.dxf.handle, i), type(p).__name__ + "\t" + "\t".join(kinds)))
    # Arcs of polyline edges as ezdxf.math.bulge_to_arc sees them: centre and radius.
    from ezdxf.math import bulge_to_arc
    for e in doc.entitydb.values():
        if e.dxftype() != "LWPOLYLINE" or not e.is_alive:
            continue
        pts = e.get_points("xyb")
        n = len(pts)
        for i, p in enumerate(pts):
            if p[2] == 0 or (i + 1 == n and not e.closed):
                continue
            q = pts[(i + 1) % n]
            c, _, _, r = bulge_to_arc((p[0], p[1]), (q[0], q[1]), p[2])
            out.append(("arc.%s.%d" % (e.dxf.handle, i), num(c[0]) + "\t" + num(c[1]) + "\t" + num(r)))
    ext = bbox.extents(doc.modelspace())
    if ext.has_data:
        out.append(("extents", "\t".join(num(v) for v in (ext.extmin[0], ext.extmin[1], ext.extmax[0], ext.extmax[1]))))
    for k, v in out:
        print(k + "\t" + v)


main()
