#!/usr/bin/python3
"""Writes DXF fixtures with ezdxf and dumps what ezdxf reads from a DXF file as JSON.

  ezdxf_fixture.py make <version> <text|binary> <plain|gbk> <file>
  ezdxf_fixture.py dump <file>
  ezdxf_fixture.py all <folder>    every fixture with its dump beside it (<name>.dxf, <name>.json)
  ezdxf_fixture.py small <text|binary> <file>   a small R12 drawing in code page 936 (a few kB)

The dump is what the reader's tests compare our records with, field by field. Angles are in
degrees as the file holds them; "\\U+XXXX" escapes are decoded, as our reader does.
"""
import json
import math
import re
import sys

import ezdxf

ESCAPE = re.compile(r"\\U\+([0-9a-fA-F]{4})")


def text(s):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), s) if s else ""


def vec(v):
    return [float(v[0]), float(v[1]), float(v[2]) if len(v) > 2 else 0.0]


def make(version, form, codepage, path):
    doc = ezdxf.new(version, setup=True)
    if codepage == "gbk":
        doc.encoding = "gbk"
    r12 = version == "R12"
    msp = doc.modelspace()
    doc.layers.add("墙体" if codepage == "gbk" else "Walls", color=3, linetype="DASHED")
    doc.layers.add("L2", color=5)
    doc.appids.new("KVTA")
    if not r12:
        doc.styles.new("TK_Text", dxfattribs={"font": "simsun.ttf", "height": 0.0, "width": 0.85})

    blk = doc.blocks.new("SYM", base_point=(1, 2, 0))
    blk.add_line((0, 0), (10, 0), dxfattribs={"layer": "0"})
    blk.add_circle((5, 5), 2.5)
    blk.add_attdef("TAG1", (1, 1), dxfattribs={"height": 2.0, "text": "def"})
    nested = doc.blocks.new("NEST")
    nested.add_blockref("SYM", (3, 4), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})

    label = "中文堃喆 text" if codepage == "gbk" else "Wall 墙 ü"
    attribs = {"layer": "Walls" if codepage != "gbk" else "墙体", "color": 1}
    msp.add_line((1, 2, 0), (3, 4.5, 1.25), dxfattribs=attribs)
    msp.add_point((7, 8, 9), dxfattribs={"color": 256})
    msp.add_circle((10, 10), 3.5, dxfattribs={"linetype": "DASHED"})
    msp.add_arc((20, 10), 4, 30, 250)
    msp.add_text(label, dxfattribs={"insert": (5, 6), "height": 2.5, "rotation": 15, "style": "OpenSans" if not r12 else "STANDARD"})
    t = msp.add_text("right", dxfattribs={"height": 1.5})
    t.set_placement((50, 60), align=ezdxf.enums.TextEntityAlignment.TOP_RIGHT)
    msp.add_solid([(0, 0), (4, 0), (0, 4), (4, 4)])
    msp.add_trace([(10, 0), (14, 0), (10, 4), (14, 4)])
    msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)], dxfattribs={"invisible": 5})
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], close=True).vertices[1].dxf.bulge = 0.5
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
    ins = msp.add_blockref("SYM", (100, 200), dxfattribs={"xscale": 1.5, "yscale": 2.0, "rotation": 45})
    ins.add_attrib("TAG1", "值 1" if codepage == "gbk" else "value 1", (101, 201), dxfattribs={"height": 2.0})
    ins.add_attrib("TAG2", "v2", (102, 202))
    msp.add_blockref("NEST", (0, 0))
    dim = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0), dimstyle="EZDXF")
    dim.render()
    dim = msp.add_aligned_dim(p1=(0, 0), p2=(10, 10), distance=2, dimstyle="EZDXF")
    dim.render()
    if not r12:
        dim = msp.add_radius_dim(center=(50, 50), radius=5, angle=45, dimstyle="EZ_RADIUS")
        dim.render()
        dim = msp.add_diameter_dim(center=(60, 50), radius=5, angle=30, dimstyle="EZ_RADIUS")
        dim.render()
        dim = msp.add_angular_dim_2l(base=(5, 5), line1=((0, 0), (10, 0)), line2=((0, 0), (0, 10)), dimstyle="EZ_CURVED")
        dim.render()
        dim = msp.add_angular_dim_3p(base=(5, 5), center=(0, 0), p1=(10, 0), p2=(0, 10), dimstyle="EZ_CURVED")
        dim.render()
        dim = msp.add_ordinate_x_dim(feature_location=(3, 4), offset=(2, 3), dimstyle="EZDXF")
        dim.render()
        msp.add_ellipse((30, 30), major_axis=(10, 2), ratio=0.4, start_param=0.5, end_param=4.0)
        lw = msp.add_lwpolyline([(0, 0, 0.5, 1.0, 0.0), (10, 0, 1.0, 0.5, 0.25), (10, 10, 0, 0, -1)],
                                format="xyseb", close=True)
        lw.dxf.elevation = 2.0
        msp.add_spline([(0, 0), (2, 3), (5, 1), (8, 4)])
        msp.add_rational_spline([(0, 0, 0), (1, 2, 0), (3, 2, 0), (4, 0, 0)], weights=[1, 2, 2, 1], degree=3)
        mt = msp.add_mtext(label + "\\Pline 2", dxfattribs={"insert": (40, 40), "char_height": 3.0, "width": 50, "attachment_point": 5, "rotation": 30})
        hatch = msp.add_hatch(color=2)
        hatch.paths.add_polyline_path([(0, 0, 0), (10, 0, 0.5), (10, 10, 0), (0, 10, 0)], is_closed=True)
        hatch.set_seed_points([(5, 5)])
        h2 = msp.add_hatch(color=4)
        h2.set_pattern_fill("ANSI31", scale=2.0, angle=45)
        ep = h2.paths.add_edge_path()
        ep.add_line((0, 0), (10, 0))
        ep.add_arc((10, 5), 5, -90, 90, ccw=True)
        ep.add_ellipse((5, 10), (5, 0), 0.5, 0, 180)
        ep.add_line((0, 10), (0, 0))
        h3 = msp.add_hatch(color=6)
        sp = h3.paths.add_edge_path()
        sp.add_spline(control_points=[(0, 0), (5, 5), (10, 0)], knot_values=[0, 0, 0, 1, 1, 1], degree=2)
        sp.add_line((10, 0), (0, 0))
        msp.add_leader([(0, 0), (5, 5), (10, 5)], dimstyle="EZDXF")
        msp.add_ray((1, 1, 0), (1, 0, 0))
        msp.add_xline((2, 2, 0), (0, 1, 0))
        image_def = doc.add_image_def("pictures/site.png", size_in_pixel=(640, 480))
        msp.add_image(image_def, insert=(0, 0), size_in_units=(6.4, 4.8), rotation=0)
        style = doc.mline_styles.new("TRIPLE")
        style.elements.append(0.5, 1)
        style.elements.append(0.0, 2)
        style.elements.append(-0.5, 3)
        style.dxf.flags = 0x10 | 0x100
        style.dxf.start_angle = 80
        style.dxf.end_angle = 100
        msp.add_mline([(0, 0), (10, 0), (10, 10), (20, 15)], dxfattribs={"style_name": "TRIPLE", "scale_factor": 2.0})
        blk.add_mline([(0, 0), (5, 5)])
        psp = doc.layout("Layout1")
        psp.add_viewport(center=(100, 100), size=(200, 150), view_center_point=(10, 10), view_height=50)
    fmt = "bin" if form == "binary" else "asc"
    doc.saveas(path, fmt=fmt)


def common(e):
    d = {"type": e.dxftype(), "handle": e.dxf.get("handle", ""), "layer": text(e.dxf.get("layer", "0")),
         "color": e.dxf.get("color", 256)}
    lt = e.dxf.get("linetype", None)
    if lt is not None:
        d["linetype"] = text(lt)
    return d


def entity(e):
    t = e.dxftype()
    d = common(e)
    x = e.dxf
    if t == "LINE":
        d.update(start=vec(x.start), end=vec(x.end))
    elif t == "POINT":
        d.update(location=vec(x.location))
    elif t == "CIRCLE":
        d.update(center=vec(x.center), radius=x.radius)
    elif t == "ARC":
        d.update(center=vec(x.center), radius=x.radius, start_angle=x.start_angle, end_angle=x.end_angle)
    elif t == "ELLIPSE":
        d.update(center=vec(x.center), major_axis=vec(x.major_axis), ratio=x.ratio,
                 start_param=x.start_param, end_param=x.end_param)
    elif t in ("SOLID", "TRACE", "3DFACE"):
        d.update(vtx=[vec(x.get(f"vtx{i}", x.vtx2 if i == 3 else (0, 0, 0))) for i in range(4)])
        if t == "3DFACE":
            d["invisible"] = x.get("invisible", 0)
    elif t in ("TEXT", "ATTRIB", "ATTDEF"):
        d.update(text=text(x.text), insert=vec(x.insert), height=x.height, rotation=x.get("rotation", 0.0),
                 halign=x.get("halign", 0), valign=x.get("valign", 0), width=x.get("width", 1.0))
        if x.hasattr("style"):  # absent means the standard style, whatever its spelling
            d["style"] = text(x.style)
        if x.hasattr("align_point"):
            d["align_point"] = vec(x.align_point)
        if t != "TEXT":
            d["tag"] = text(x.tag)
    elif t == "MTEXT":
        d.update(text=text(e.text), insert=vec(x.insert), height=x.char_height, width=x.get("width", 0.0),
                 attachment_point=x.get("attachment_point", 1), rotation=e.get_rotation())
    elif t == "LWPOLYLINE":
        d.update(closed=bool(e.closed), elevation=x.get("elevation", 0.0),
                 vertices=[[float(v) for v in p] for p in e.get_points("xyseb")])
    elif t == "POLYLINE":
        d.update(flags=x.get("flags", 0),
                 vertices=[vec(v.dxf.location) + [v.dxf.get("bulge", 0.0)] for v in e.vertices])
    elif t == "SPLINE":
        d.update(degree=x.degree, flags=x.get("flags", 0), knots=[float(k) for k in e.knots],
                 control_points=[vec(p) for p in e.control_points], weights=[float(w) for w in e.weights],
                 fit_points=[vec(p) for p in e.fit_points])
    elif t == "INSERT":
        d.update(name=text(x.name), insert=vec(x.insert), xscale=x.get("xscale", 1.0),
                 yscale=x.get("yscale", 1.0), zscale=x.get("zscale", 1.0), rotation=x.get("rotation", 0.0),
                 attribs=[entity(a) for a in e.attribs])
    elif t == "DIMENSION":
        d.update(dimtype=x.dimtype & 7, defpoint=vec(x.defpoint), text_midpoint=vec(x.text_midpoint),
                 dimstyle=text(x.dimstyle), block=text(x.get("geometry", "")), text=text(x.get("text", "")))
        for name in ("defpoint2", "defpoint3", "defpoint4", "defpoint5"):
            if x.hasattr(name):
                d[name] = vec(x.get(name))
        if x.hasattr("angle"):
            d["angle"] = x.angle
    elif t == "LEADER":
        d.update(vertices=[vec(v) for v in e.vertices], dimstyle=text(x.dimstyle))
    elif t == "HATCH":
        paths = []
        for p in e.paths:
            if p.type.name == "POLYLINE":
                paths.append({"kind": "polyline", "closed": bool(p.is_closed),
                              "vertices": [[float(v) for v in pt] for pt in p.vertices]})
            else:
                edges = []
                for g in p.edges:
                    n = g.type.name
                    if n == "LINE":
                        edges.append({"kind": "line", "start": vec(g.start), "end": vec(g.end)})
                    elif n == "ARC":
                        edges.append({"kind": "arc", "center": vec(g.center), "radius": g.radius,
                                      "start_angle": g.start_angle, "end_angle": g.end_angle, "ccw": bool(g.ccw)})
                    elif n == "ELLIPSE":
                        edges.append({"kind": "ellipse", "center": vec(g.center), "major_axis": vec(g.major_axis),
                                      "ratio": g.ratio, "start_angle": g.start_angle, "end_angle": g.end_angle,
                                      "ccw": bool(g.ccw)})
                    elif n == "SPLINE":
                        edges.append({"kind": "spline", "degree": g.degree, "knots": [float(k) for k in g.knot_values],
                                      "control_points": [vec(c) for c in g.control_points]})
                paths.append({"kind": "edges", "edges": edges})
        d.update(pattern=text(x.pattern_name), solid=x.solid_fill, paths=paths,
                 seeds=[vec(s) for s in e.seeds])
    elif t == "IMAGE":
        d.update(insert=vec(x.insert), u_pixel=vec(x.u_pixel), v_pixel=vec(x.v_pixel),
                 image_size=[float(x.image_size[0]), float(x.image_size[1])], image_def=x.image_def_handle)
    elif t == "VIEWPORT":
        d.update(center=vec(x.center), width=x.width, height=x.height)
    elif t in ("RAY", "XLINE"):
        d.update(start=vec(x.start), unit_vector=vec(x.unit_vector))
    elif t == "MLINE":
        d.update(style_name=text(x.style_name), scale=x.scale_factor, justification=x.justification, flags=x.flags,
                 start=vec(x.start_location), vertices=[vec(v.location) for v in e.vertices],
                 directions=[vec(v.line_direction) for v in e.vertices],
                 miters=[vec(v.miter_direction) for v in e.vertices])
    return d


def dump(path, out_file=sys.stdout):
    doc = ezdxf.readfile(path)
    out = {"header": {"$ACADVER": doc.header.get("$ACADVER"), "$DWGCODEPAGE": doc.header.get("$DWGCODEPAGE"),
                      "$INSBASE": vec(doc.header.get("$INSBASE", (0, 0, 0)))}}
    out["layers"] = [{"name": text(l.dxf.name), "color": l.dxf.color, "linetype": text(l.dxf.linetype),
                      "flags": l.dxf.flags} for l in doc.layers]
    out["ltypes"] = [{"name": text(l.dxf.name), "description": text(l.dxf.get("description", "")),
                      "length": l.pattern_tags.tags[2].value if False else None} for l in doc.linetypes]
    for lt in out["ltypes"]:
        lt.pop("length")
    out["styles"] = [{"name": text(s.dxf.name), "font": text(s.dxf.get("font", "")), "height": s.dxf.get("height", 0.0),
                      "width": s.dxf.get("width", 1.0)} for s in doc.styles]
    out["dimstyles"] = [{"name": text(s.dxf.name), "dimscale": s.dxf.get("dimscale", 1.0),
                         "dimasz": s.dxf.get("dimasz", 0.18), "dimtxt": s.dxf.get("dimtxt", 0.18)}
                        for s in doc.dimstyles]
    out["appids"] = [text(a.dxf.name) for a in doc.appids]
    blocks = []
    for b in doc.blocks:
        if b.name.upper() in ("*MODEL_SPACE", "*PAPER_SPACE"):
            continue
        entities = [entity(e) for e in b]
        blocks.append({"name": text(b.name), "base": vec(b.block.dxf.base_point), "entities": entities})
    out["blocks"] = blocks
    ents = [entity(e) for e in doc.modelspace()]
    if doc.dxfversion > "AC1009":
        ents += [entity(e) for e in doc.layout(doc.layouts.active_layout().name)]
    else:
        ents += [entity(e) for e in doc.layout()]  # R12: the one paper space
    out["entities"] = ents
    if doc.dxfversion > "AC1009":
        out["mlinestyles"] = [{"name": text(s.dxf.name), "flags": s.dxf.flags, "start_angle": s.dxf.start_angle,
                               "end_angle": s.dxf.end_angle, "offsets": [el.offset for el in s.elements]}
                              for s in doc.objects.query("MLINESTYLE")]
        out["imagedefs"] = [{"handle": d.dxf.handle, "filename": text(d.dxf.filename)}
                            for d in doc.objects.query("IMAGEDEF")]
    json.dump(out, out_file, ensure_ascii=False, indent=0)


VERSIONS = ["R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]


def fixtures():
    for version in VERSIONS:
        for form in ("text", "binary"):
            yield version, form, "plain"
            if version in ("R12", "R2000"):
                yield version, form, "gbk"


def make_small(form, path):
    doc = ezdxf.new("R12")
    doc.encoding = "gbk"
    msp = doc.modelspace()
    doc.layers.add("墙体", color=3)
    blk = doc.blocks.new("SYM", base_point=(1, 2, 0))
    blk.add_circle((5, 5), 2.5)
    blk.add_attdef("TAG1", (1, 1), dxfattribs={"height": 2.0, "text": "def"})
    msp.add_line((1, 2, 0), (3, 4.5, 1.25), dxfattribs={"layer": "墙体"})
    msp.add_text("中文堃喆 text", dxfattribs={"height": 2.5})
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], close=True)
    msp.add_blockref("SYM", (3, 4)).add_auto_attribs({"TAG1": "v1"})
    msp.add_arc((20, 10), 4, 30, 250)
    doc.saveas(path, fmt="bin" if form == "binary" else "asc")


def make_all(folder):
    for version, form, codepage in fixtures():
        name = f"{folder}/{version}_{form}_{codepage}"
        make(version, form, codepage, name + ".dxf")
        with open(name + ".json", "w", encoding="utf-8") as f:
            dump(name + ".dxf", f)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    elif sys.argv[1] == "small":
        make_small(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "all":
        make_all(sys.argv[2])
    else:
        dump(sys.argv[2])
