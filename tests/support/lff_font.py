#!/usr/bin/python3
"""Writes a LibreCAD font (.lff) holding the glyphs of a TrueType font that the given drawings'
texts use (scripts/lff_outline.py flattens them); the tests give the printed drawings this font in
a font folder of their own.
Arguments: the TrueType file, the font's index in it, the .lff to write, then the drawings."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from lff_outline import drawing_texts, write_lff  # noqa: E402


def main():
    ttf, index, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    chars = set(chr(c) for c in range(0x21, 0x7F))
    for drawing in sys.argv[4:]:
        for text in drawing_texts(drawing):
            chars.update(text)
    write_lff(ttf, index, chars, out)


main()
