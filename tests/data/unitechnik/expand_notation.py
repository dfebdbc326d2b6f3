#!/usr/bin/python3
"""Turns a golden commentary (UTF-8) into its golden Unitechnik file (code page 936, CR LF).

Notation: "{N}" is N blanks; lines starting with "#" and empty lines are commentary; a line
"@HEADER CC ORDER COMPONENT" stands for the 19 lines of a HEADER__ block with shell code CC, the
order (the project) and the component (the element), the export date 15.12.2026 and no company,
as derived in panel_rectangle.commentary.txt.

Usage: expand_notation.py COMMENTARY OUTPUT
"""
import re
import sys


def padded(text, width):
    """The text padded with blanks to width code page 936 bytes (the goldens' texts fit)."""
    return text + " " * (width - len(text.encode("cp936")))


def header(code, order, component):
    return (["HEADER__", "610", padded(order, 20) + " " * 21 + code + " " * 3, padded(component, 20)] +
            [" " * 20] * 3 + [" " * n for n in (25, 25, 8, 25)] * 2 +
            ["15.12.2026", padded("KVTA.", 40), "0 01 000", "END"])


def expand(text):
    lines = []
    for raw in text.split("\n"):
        if raw.startswith("#") or raw == "":
            continue
        if raw.startswith("@HEADER "):
            fields = raw.split()
            lines.extend(header(fields[1], fields[2], fields[3]))
            continue
        lines.append(re.sub(r"\{(\d+)\}", lambda m: " " * int(m.group(1)), raw))
    return ("\r\n".join(lines) + "\r\n").encode("cp936")


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        data = expand(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(data)
