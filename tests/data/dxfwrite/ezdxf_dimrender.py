#!/usr/bin/python3
"""Renders every DIMENSION of a DXF file with ezdxf and dumps both pictures: the geometry block
the file holds and the one ezdxf's own Dimension.render() draws for the same dimension.

  ezdxf_dimrender.py <file>

Output lines, per dimension (handle h):
  dim|<h>|<dimtype>|<block name>
  <ours|ezdxf>|<h>|LINE|x1,y1|x2,y2
  <ours|ezdxf>|<h>|ARC|cx,cy|radius|start|end        angles in degrees
  <ours|ezdxf>|<h>|TEXT|x,y|<plain text>           MTEXT/TEXT insertion point and text
  <ours|ezdxf>|<h>|INSERT                         then the LINEs of the inserted block, placed
  <ours|ezdxf>|<h>|<other type>
Numbers are written with repr().
"""
import sys

import ezdxf
from ezdxf.tools.text import plain_mtext


def xy(v):
    return f"{float(v[0])!r},{float(v[1])!r}"


def dump(tag, handle, entities):
    for e in entities:
        t = e.dxftype()
        if t == "LINE":
            print(f"{tag}|{handle}|LINE|{xy(e.dxf.start)}|{xy(e.dxf.end)}")
        elif t == "ARC":
            print(f"{tag}|{handle}|ARC|{xy(e.dxf.center)}|{float(e.dxf.radius)!r}|"
                  f"{float(e.dxf.start_angle)!r}|{float(e.dxf.end_angle)!r}")
        elif t == "MTEXT":
            text = plain_mtext(e.text).replace("|", " ").replace("\n", " ")
            print(f"{tag}|{handle}|TEXT|{xy(e.dxf.insert)}|{text}")
        elif t == "TEXT":
            print(f"{tag}|{handle}|TEXT|{xy(e.dxf.insert)}|{e.dxf.text}")
        elif t == "INSERT":
            # Arrow blocks: their strokes count as lines of the picture.
            print(f"{tag}|{handle}|INSERT")
            dump(tag, handle, [v for v in e.virtual_entities() if v.dxftype() == "LINE"])
        else:
            print(f"{tag}|{handle}|{t}")


def main(path):
    doc = ezdxf.readfile(path)
    dims = [e for e in doc.modelspace() if e.dxftype() == "DIMENSION"]
    for dim in dims:
        h = dim.dxf.handle
        block = dim.get_geometry_block()
        print(f"dim|{h}|{dim.dimtype}|{dim.dxf.get('geometry', '')}")
        if block is not None:
            dump("ours", h, block)
        dim.override().render()
        rendered = dim.get_geometry_block()
        if rendered is not None:
            dump("ezdxf", h, rendered)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
