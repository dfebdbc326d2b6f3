"""Reads an exported drawing (text or binary DXF) with ezdxf and prints what the tests check, one
fact a line: the first line says which form the file has (form text|binary), then
audit <errors> <fixes>; block <name> <entity count> <layers of its entities>; insert <name> <layer>
<x> <y> for model-space inserts; mtext <layer> <x> <y> <height> <text>; text <layer> <x> <y> <text>.
Tab separated."""
import sys

import ezdxf
from ezdxf import recover


def flat(text):
    return text.replace("\t", " ").replace("\r", " ").replace("\n", " ")


def main(path):
    with open(path, "rb") as f:
        binary = f.read(22) == b"AutoCAD Binary DXF\r\n\x1a\x00"
    print("form\t%s" % ("binary" if binary else "text"))
    if binary:
        # ezdxf's recover loader reads text files only; its plain reader takes both forms.
        doc = ezdxf.readfile(path)
        audits = [doc.audit()]
    else:
        doc, auditor = recover.readfile(path)
        audits = [auditor, doc.audit()]
    errors = [e for a in audits for e in a.errors]
    fixes = [e for a in audits for e in a.fixes]
    print("audit\t%d\t%d" % (len(errors), len(fixes)))
    for entry in errors + fixes:
        print("auditmessage\t%s" % entry.message)
    for block in doc.blocks:
        layers = sorted({e.dxf.layer for e in block})
        print("block\t%s\t%d\t%s" % (block.name, len(block), ",".join(layers)))
        for e in block:
            if e.dxftype() == "INSERT":
                print("blockinsert\t%s\t%s\t%s" % (block.name, e.dxf.name, e.dxf.layer))
            if e.dxftype() in ("TEXT", "MTEXT"):
                print("blocktext\t%s\t%s" % (block.name, flat(e.dxf.text if e.dxftype() == "TEXT" else e.plain_text())))
    msp = doc.modelspace()
    for e in msp:
        kind = e.dxftype()
        if kind == "INSERT":
            print("insert\t%s\t%s\t%.3f\t%.3f" % (e.dxf.name, e.dxf.layer, e.dxf.insert.x, e.dxf.insert.y))
        elif kind == "MTEXT":
            print("mtext\t%s\t%.3f\t%.3f\t%.3f\t%s" % (e.dxf.layer, e.dxf.insert.x, e.dxf.insert.y,
                                                        e.dxf.char_height, flat(e.plain_text())))
        elif kind == "TEXT":
            print("text\t%s\t%.3f\t%.3f\t%s" % (e.dxf.layer, e.dxf.insert.x, e.dxf.insert.y, flat(e.dxf.text)))


if __name__ == "__main__":
    main(sys.argv[1])
