#!/usr/bin/python3
"""Prints the layer table of a DXF file as ezdxf reads it, one layer a line, in file order:
name, colour, line type, plot flag (tab separated); then "LINE" and the layer of each line.
Exits non-zero when ezdxf's audit finds errors."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for layer in doc.layers:
    print("\t".join([layer.dxf.name, str(layer.dxf.color), layer.dxf.linetype, str(int(layer.dxf.plot))]))
for e in doc.modelspace().query("LINE"):
    print("LINE\t" + e.dxf.layer)
if auditor.has_errors:
    for err in auditor.errors:
        print("AUDIT\t" + str(err.message))
    sys.exit(1)
