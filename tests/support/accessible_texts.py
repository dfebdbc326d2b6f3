#!/usr/bin/python3
"""Prints the texts of a window as its toolkit holds them, read through the accessibility bus
(AT-SPI): every label and push button of the top-level window titled TITLE, one a line as
"label<TAB>text" (line breaks as \\n) and "button<TAB>name<TAB>x<TAB>y<TAB>width<TAB>height"
(screen coordinates). Exits 1 when no such window is on the bus (yet)."""
import sys

import pyatspi


def walk(node, out):
    try:
        role = node.getRole()
        name = node.name or ""
    except Exception:  # a window that went away while being read
        return
    if role == pyatspi.ROLE_LABEL:
        try:
            text = node.queryText().getText(0, -1)
        except Exception:
            text = name
        out.append("label\t" + text.replace("\n", "\\n"))
    elif role == pyatspi.ROLE_PUSH_BUTTON:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        out.append("button\t%s\t%d\t%d\t%d\t%d" % (name, box.x, box.y, box.width, box.height))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), out)


def main():
    title = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.name == title:
                out = []
                walk(window, out)
                print("\n".join(out))
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
