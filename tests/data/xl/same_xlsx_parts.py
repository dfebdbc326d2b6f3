#!/usr/bin/python3
"""Compares pairs of .xlsx files part by part, for the xl tests: the same part names in the same order
and the same bytes in each, the creation and change times of docProps/core.xml aside (a book written
twice differs only there). Arguments: A1 B1 [A2 B2 ...]. Prints "same" for each pair, or the first
part that differs and exits 1.
"""
import re
import sys
import zipfile

TIMES = re.compile(rb"(<dcterms:(?:created|modified)[^>]*>)[^<]*(</dcterms:)")


def parts(path):
    with zipfile.ZipFile(path) as z:
        out = []
        for name in z.namelist():
            data = z.read(name)
            if name == "docProps/core.xml":
                data = TIMES.sub(rb"\1\2", data)
            out.append((name, data))
        return out


def same(a, b):
    pa, pb = parts(a), parts(b)
    if [n for n, _ in pa] != [n for n, _ in pb]:
        print("%s: part names differ: %s / %s" % (a, [n for n, _ in pa], [n for n, _ in pb]))
        return False
    for (name, da), (_, db) in zip(pa, pb):
        if da != db:
            print("%s: part %s differs (%d / %d bytes)" % (a, name, len(da), len(db)))
            return False
    print("same")
    return True


def main(paths):
    if not paths or len(paths) % 2:
        print("usage: same_xlsx_parts.py A1 B1 [A2 B2 ...]")
        return 2
    for i in range(0, len(paths), 2):
        if not same(paths[i], paths[i + 1]):
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
