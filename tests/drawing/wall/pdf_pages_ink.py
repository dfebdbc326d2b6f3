#!/usr/bin/python3
"""Prints the page count of a PDF (pdfinfo) and the share of dark pixels of its first page
rendered in grey at 20 dots per inch (pdftoppm): "pages<TAB>n" and "ink<TAB>share"."""
import subprocess
import sys


def main(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    pages = next(int(line.split()[-1]) for line in info.splitlines() if line.startswith("Pages:"))
    pgm = subprocess.run(["pdftoppm", "-gray", "-r", "20", "-f", "1", "-l", "1", path], capture_output=True,
                         check=True).stdout
    # Binary PGM: "P5", width, height, maximum, then one byte a pixel.
    fields, pos = [], 0
    while len(fields) < 4:
        while pgm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not pgm[pos:pos + 1].isspace():
            pos += 1
        fields.append(pgm[start:pos])
    pixels = pgm[pos + 1:]
    dark = sum(1 for b in pixels if b < 128)
    print("pages\t%d" % pages)
    print("ink\t%.6f" % (dark / max(1, len(pixels))))


if __name__ == "__main__":
    main(sys.argv[1])
