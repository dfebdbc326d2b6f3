#!/usr/bin/python3
"""Prints every DIMENSION of a DXF file as ezdxf measures it: "layer<TAB>dimtype<TAB>measurement",
one a line, for the beam sheet tests to compare with the sizes they expect."""
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    for e in doc.entitydb.values():
        if e.dxftype() != "DIMENSION" or not e.is_alive:
            continue
        print("%s\t%d\t%r" % (e.dxf.layer, e.dxf.dimtype, float(e.get_measurement())))


if __name__ == "__main__":
    main()
