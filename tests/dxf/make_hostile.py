#!/usr/bin/python3
"""Writes the hostile reference drawings of tests/data/dxf/hostile/: small files that claim huge
drawings through inserts, blocks that insert themselves, and absurd numbers. Written by hand (no
library writes such files); kinds-not-drawn.dxf comes from make_kinds_fixture.py. Argument: the folder to write into."""
import os
import sys

out = sys.argv[1]


def line(x0, y0, x1, y1, layer="0"):
    return f"  0\nLINE\n  8\n{layer}\n 10\n{x0}\n 20\n{y0}\n 11\n{x1}\n 21\n{y1}\n"


def insert(name, x=0, y=0, layer="0", extra=""):
    return f"  0\nINSERT\n  8\n{layer}\n  2\n{name}\n 10\n{x}\n 20\n{y}\n 30\n0\n{extra}"


def block(name, body):
    return f"  0\nBLOCK\n  8\n0\n  2\n{name}\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n{body}  0\nENDBLK\n  8\n0\n"


def drawing(blocks, entities):
    text = ""
    if blocks:
        text += "  0\nSECTION\n  2\nBLOCKS\n" + blocks + "  0\nENDSEC\n"
    return text + "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n"


def fan(leaf, levels, width, prefix="F"):
    """Blocks F0 (the leaf) .. F<levels>, each inserting the one below width times."""
    text = block(prefix + "0", leaf)
    for level in range(1, levels + 1):
        text += block(prefix + str(level),
                      "".join(insert(prefix + str(level - 1), i * 20) for i in range(width)))
    return text


files = {
    # A line, a block that inserts itself, six more lines.
    "self-ref-between.dxf": drawing(
        block("SELF", line(0, 0, 10, 0) + insert("SELF", 5, 5)),
        line(0, 0, 1000, 0) + insert("SELF") + "".join(line(0, i * 100, 1000, i * 100) for i in range(1, 7))),
    # Self-, mutual- and fan-references whose only line is at depth 1, after the inserts.
    "self-ref-depth1.dxf": drawing(block("S", insert("S", 5, 5) + line(0, 0, 1000, 0)), insert("S")),
    "mutual-ref-depth1.dxf": drawing(
        block("A", insert("B", 5, 5) + line(0, 0, 1000, 0)) + block("B", insert("A", 5, 5)), insert("A")),
    "fan-ref-depth1.dxf": drawing(
        block("R", "".join(insert("R", i * 20, 5) for i in range(10)) + line(0, 0, 1000, 0)), insert("R")),
    # 10^8 lines from ten inserts a level, eight levels.
    "fan-lines.dxf": drawing(fan(line(0, 0, 10, 0), 8, 10), insert("F8")),
    # The same over 40 layers.
    "fan-layers.dxf": drawing(fan("".join(line(0, 0, 10, i, f"L{i}") for i in range(40)), 7, 10), insert("F7")),
    # 10^7 texts.
    "fan-texts.dxf": drawing(fan("  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n350\n  1\nKL1\n", 7, 10), insert("F7")),
    # 10^9 inserts of an empty block.
    "fan-empty.dxf": drawing(fan("", 9, 10), insert("F9")),
}

arcs = "".join(f"  0\nARC\n  8\n0\n 10\n0\n 20\n0\n 40\n100\n 50\n{a}\n 51\n{b}\n"
               for a, b in (("nan", "90"), ("0", "inf"), ("-inf", "90")))
files["absurd-geometry.dxf"] = drawing("", line(0, 0, 1000, 0) + arcs +
                                       "  0\nCIRCLE\n  8\n0\n 10\n0\n 20\n0\n 40\n1e300\n" +
                                       "  0\nCIRCLE\n  8\n0\n 10\n0\n 20\n0\n 40\n-50\n" +
                                       "  0\nLINE\n  8\n0\n 10\nnan\n 20\n0\n 11\n1\n 21\n0\n")
# Two invisible lines near the origin, one line beyond 9e10, one line to keep.
files["invisible-and-far.dxf"] = drawing("", line(0, 0, 1000, 0) +
                                         "  0\nLINE\n  8\n0\n 60\n1\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n" * 2 +
                                         line(1e11, 0, 1e11 + 5, 0))
# An ELLIPSE whose parameter span is far beyond any int.
files["ellipse-span.dxf"] = ("  0\nSECTION\n  2\nENTITIES\n  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n100\n 21\n0\n"
                             " 40\n0.5\n 41\n0\n 42\n1e300\n  0\nENDSEC\n  0\nEOF\n")
# Two columns and three rows of a block.
files["minsert.dxf"] = drawing(block("M", line(0, 0, 100, 0)),
                               insert("M", extra=" 70\n2\n 71\n3\n 44\n500\n 45\n300\n"))
# 32767 by 32767 copies of a line.
files["minsert-huge.dxf"] = drawing(block("M", line(0, 0, 100, 0)),
                                    insert("M", extra=" 70\n32767\n 71\n32767\n 44\n500\n 45\n300\n"))

os.makedirs(out, exist_ok=True)
for name, text in files.items():
    with open(os.path.join(out, name), "w", encoding="ascii", newline="\n") as f:
        f.write(text)
