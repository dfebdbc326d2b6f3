"""Prints the openings that the files of walls show, for the settings-and-openings test. Each
argument is a file: a drawing of wall elevations (name ending in ".dxf", its model space read
with ezdxf's reader for large files, iterdxf) or a Unitechnik file (read by the format's layout
through the export checker's reader, tests/exchange/unitechnik_export_check.py). One line a fact, tab separated, the file's name first:

  <file> diagonal <x> <y> <width> <height>       an opening's mark across it (the three-point line
                                                 on layer "洞口" of model space): the middle of its
                                                 box and its size, drawing units
  <file> contour <element> <x0> <y0> <x1> <y1>   an element's outline box, millimetres
  <file> cutout <element> <x0> <y0> <x1> <y1>    one of its openings' box, millimetres

Exit status 1 when a file cannot be read."""
import os
import sys

from ezdxf.addons import iterdxf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "exchange"))

import unitechnik_export_check as unt  # noqa: E402


def box(chain):
    xs = [p[0] for p in chain]
    ys = [p[1] for p in chain]
    return min(xs), min(ys), max(xs), max(ys)


def read_unitechnik(path):
    """The outline box and the opening boxes of every element of the file."""
    with open(path, "rb") as f:
        data = f.read()
    r = unt.Reader(os.path.basename(path), data[:-2].split(b"\r\n"))
    elements = []
    while r.peek() is not None:
        element = {"negatives": []}
        unt.header(r)
        unt.slabdate(r, element)
        r.word(b"CONTOUR_")
        r.word(b"610")
        r.word(b"01")
        count = r.next(8, "the contour count line")
        outline = box(unt.points(r, int(count[6:8]), element))
        r.word(b"END")
        r.word(b"CUTOUT__")
        r.word(b"610")
        cutouts = []
        for _ in range(int(r.next(2, "the opening count"))):
            head = r.next(52, "an opening's head line")
            cutouts.append(box(unt.points(r, int(head[50:52]), element)))
        r.word(b"END")
        while r.peek() != b"END HEADER__":
            r.next()
        r.word(b"END HEADER__")
        elements.append((outline, cutouts))
    return elements


def main(paths):
    for path in paths:
        name = os.path.basename(path)
        if path.endswith(".dxf"):
            doc = iterdxf.opendxf(path)
            for e in doc.modelspace(types=["LWPOLYLINE"]):
                if e.dxf.layer != "洞口" or len(e) != 3:
                    continue
                x0, y0, x1, y1 = box([(p[0], p[1]) for p in e.get_points()])
                print("%s\tdiagonal\t%d\t%d\t%d\t%d" %
                      (name, round((x0 + x1) / 2), round((y0 + y1) / 2), round(x1 - x0), round(y1 - y0)))
            doc.close()
            continue
        try:
            elements = read_unitechnik(path)
        except (unt.Fault, ValueError) as e:
            print("%s\tunreadable\t%s" % (name, e))
            return 1
        for i, (outline, cutouts) in enumerate(elements):
            print("%s\tcontour\t%d\t%d\t%d\t%d\t%d" % ((name, i) + outline))
            for c in cutouts:
                print("%s\tcutout\t%d\t%d\t%d\t%d\t%d" % ((name, i) + c))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
