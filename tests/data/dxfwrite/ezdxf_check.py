#!/usr/bin/python3
"""Reads a DXF file with ezdxf, audits it and dumps what ezdxf sees, one record per line.

  ezdxf_check.py <file>

Output lines:
  audit|<errors>|<fixes>
  problem|<message>                 one per audit error or fix
  header|<name>|<value>
  table|<table>|<name>|key=value|...
  block|<name>|<entity count>
  entity|<handle>|<type>|<owner>|key=value|...    model space, then every block's entities
Numbers are written with repr(); points as x,y,z.
"""
import sys

import ezdxf


def fmt(v):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, (int, str)):
        return str(v).replace("\\", "\\\\").replace("|", "\\|").replace("\n", "\\n").replace("\r", "\\r")
    if hasattr(v, "x") and hasattr(v, "y"):
        return ",".join(repr(float(c)) for c in (v.x, v.y, getattr(v, "z", 0.0)))
    if isinstance(v, (list, tuple)):
        return ";".join(fmt(x) for x in v)
    return fmt(str(v))


def attribs(e):
    out = []
    for k, v in sorted(e.dxf.all_existing_dxf_attribs().items()):
        if k in ("handle", "owner"):
            continue
        out.append(f"{k}={fmt(v)}")
    t = e.dxftype()
    if t == "LWPOLYLINE":
        out.append("points=" + ";".join(",".join(repr(float(c)) for c in p) for p in e.get_points("xyseb")))
    elif t == "POLYLINE":
        out.append("vertices=" + ";".join(fmt(v.dxf.location) + "," + repr(float(v.dxf.bulge)) for v in e.vertices))
        out.append("vertexhandles=" + ";".join(v.dxf.handle for v in e.vertices))
        out.append("seqend=" + (e.seqend.dxf.handle if e.seqend else ""))
    elif t == "SPLINE":
        out.append("knots=" + ";".join(repr(float(k)) for k in e.knots))
        out.append("controls=" + ";".join(fmt(p) for p in e.control_points))
        out.append("fits=" + ";".join(fmt(p) for p in e.fit_points))
        out.append("weights=" + ";".join(repr(float(w)) for w in e.weights))
    elif t == "MTEXT":
        out.append("fulltext=" + fmt(e.text))
    elif t == "INSERT":
        for a in e.attribs:
            out.append(f"attrib={a.dxf.handle},{fmt(a.dxf.tag)},{fmt(a.dxf.text)},{fmt(a.dxf.insert)},"
                       f"{fmt(a.dxf.align_point) if a.dxf.hasattr('align_point') else ''},{repr(float(a.dxf.height))}")
        out.append("seqend=" + (e.seqend.dxf.handle if e.attribs and e.seqend else ""))
    elif t == "LEADER":
        out.append("vertices=" + ";".join(fmt(v) for v in e.vertices))
    elif t == "HATCH":
        paths = []
        for p in e.paths:
            kind = type(p).__name__
            if kind == "PolylinePath":
                pts = ";".join(",".join(repr(float(c)) for c in v) for v in p.vertices)
                paths.append(f"poly:{p.path_type_flags}:{int(p.is_closed)}:{pts}:{','.join(p.source_boundary_objects)}")
            else:
                edges = ",".join(type(ed).__name__ for ed in p.edges)
                paths.append(f"edges:{p.path_type_flags}:{edges}:{','.join(p.source_boundary_objects)}")
        out.append("paths=" + "/".join(paths))
        out.append("seeds=" + ";".join(",".join(repr(float(c)) for c in s) for s in e.seeds))
    elif t == "DIMENSION":
        blk = e.get_geometry_block()
        out.append("geometrycount=" + ("" if blk is None else str(len(blk))))
        if blk is not None:
            out.append("geometrykinds=" + ",".join(x.dxftype() for x in blk))
    elif t == "IMAGE":
        d = e.image_def
        out.append("imagedef=" + ("" if d is None else fmt(d.dxf.filename)))
    xd = []
    if e.xdata:
        for app in e.xdata.data:
            xd.append(app + ":" + ",".join(f"{tag.code}={fmt(tag.value)}" for tag in e.xdata.get(app)))
    if xd:
        out.append("xdata=" + "/".join(xd))
    return out


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print(f"audit|{len(auditor.errors)}|{len(auditor.fixes)}")
    for p in list(auditor.errors) + list(auditor.fixes):
        print("problem|" + fmt(p.message))
    for name in ("$ACADVER", "$DWGCODEPAGE", "$HANDSEED", "$TEXTSTYLE", "$GRIDMODE"):
        if name in doc.header:
            print(f"header|{name}|{fmt(doc.header[name])}")
    for tname, table in (("layer", doc.layers), ("ltype", doc.linetypes), ("style", doc.styles),
                         ("dimstyle", doc.dimstyles), ("appid", doc.appids), ("vport", doc.viewports)):
        for entry in table:
            fields = [f"{k}={fmt(v)}" for k, v in sorted(entry.dxf.all_existing_dxf_attribs().items())
                      if k not in ("owner",)]
            if tname == "ltype" and entry.pattern_tags:
                fields.append("pattern=" + fmt(entry.pattern_tags.tags.value if hasattr(entry.pattern_tags.tags, "value") else ""))
            print(f"table|{tname}|{fmt(entry.dxf.name)}|" + "|".join(fields))
    for e in doc.modelspace():
        print(f"entity|{e.dxf.handle}|{e.dxftype()}|{e.dxf.owner}|" + "|".join(attribs(e)))
    for blk in doc.blocks:
        print(f"block|{fmt(blk.name)}|{len(blk)}|{blk.block_record_handle}|{blk.block.dxf.handle}")
        if blk.name.lower() in ("*model_space",):
            continue
        for e in blk:
            print(f"entity|{e.dxf.handle}|{e.dxftype()}|{e.dxf.owner}|" + "|".join(attribs(e)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
