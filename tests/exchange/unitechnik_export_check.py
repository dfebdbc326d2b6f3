#!/usr/bin/python3
"""Reader of the Unitechnik 6.1 files of one production-data export, written from the format's
layout alone (the blocks HEADER__ ... END HEADER__, fields at fixed byte columns of code page 936,
lines ended by CR LF). It reads every file of a folder and checks what a precast plant relies on:

- the blocks of every element in their order, every line at its width;
- no negative coordinate anywhere (outline, openings, embedded parts, bar and girder starts):
  the pallet's machines refuse them;
- the element's dimensions X and Y in SLABDATE equal the extent of its own CONTOUR_;
- every opening, embedded part's centre and girder start lies inside the element's outline, every bar
  crosses it where it lies (its Y for a bar along X, its X for a bar along Y) and reaches into it
  along its run, and every bar height lies within the element's thickness: outline and contents
  are in one frame;
- no two bar records (two girder records, two openings, two embedded parts) of one element alike
  in every field but their number;
- the files are exactly the members expected, one file a member, named as the member and holding
  its name in the element field.

Usage: unitechnik_export_check.py FOLDER EXPECTED
EXPECTED is a UTF-8 file of member names, one a line. Prints one line per fault and a summary line
"files N records R bent B mountparts M girders G"; exit status 1 when a fault was found.
"""
import os
import re
import sys

POINT = re.compile(rb" ([+-])(\d{5}) ([+-])(\d{5})")


class Fault(Exception):
    pass


class Reader:
    def __init__(self, name, lines):
        self.name = name
        self.lines = lines
        self.at = 0

    def next(self, width=None, what="line"):
        if self.at >= len(self.lines):
            raise Fault("%s: ends early after line %d" % (self.name, self.at))
        line = self.lines[self.at]
        self.at += 1
        if width is not None and len(line) != width:
            raise Fault("%s line %d: %s is %d columns, the format gives %d: %r" %
                        (self.name, self.at, what, len(line), width, line))
        return line

    def word(self, word):
        line = self.next()
        if line != word:
            raise Fault("%s line %d: %r expected, found %r" % (self.name, self.at, word, line))

    def peek(self):
        return self.lines[self.at] if self.at < len(self.lines) else None

    def fault(self, text):
        raise Fault("%s line %d: %s" % (self.name, self.at, text))


def number(field):
    """A signed or zero-padded integer field ("+01234", "-00080", "000000")."""
    return int(field.decode("ascii"))


def points(r, count, element):
    """The chain of points of `count` point lines; notes negative coordinates."""
    chain = []
    for _ in range(count):
        line = r.next()
        m = re.match(rb"P ([1-5])", line)
        if not m:
            r.fault("point line expected: %r" % line)
        n = int(m.group(1))
        if len(line) != 3 + 14 + 19 * (n - 1):
            r.fault("point line of %d points is %d columns" % (n, len(line)))
        found = [(number(a + b), number(c + d)) for a, b, c, d in POINT.findall(line)]
        if len(found) != n:
            r.fault("%d points read on a line of %d" % (len(found), n))
        chain.extend(found if not chain else found[1:])
    for x, y in chain:
        if x < 0 or y < 0:
            element["negatives"].append("point (%d, %d)" % (x, y))
    return chain


def header(r):
    r.word(b"HEADER__")
    r.word(b"610")
    line = r.next(46, "the order and shell line")
    code = line[41:43]
    r.next(20, "the component line")
    for _ in range(3):
        r.next(20)
    for _ in range(2):
        for width in (25, 25, 8, 25):
            r.next(width)
    date = r.next(10, "the date")
    if not re.fullmatch(rb"\d\d\.\d\d\.\d{4}", date):
        r.fault("date %r" % date)
    r.next(40, "the sender")
    r.word(b"0 01 000")
    r.word(b"END")
    return code


def slabdate(r, element):
    r.word(b"SLABDATE")
    r.word(b"610")
    element["name"] = r.next(91, "the element line")[0:15].decode("cp936").rstrip(" ")
    element["thickness"] = int(r.next(66, "the area, weight and thickness line")[37:41])
    r.word(b"01")
    kind = r.next()
    if not kind.startswith(b"01 00 "):
        r.fault("layer line %r" % kind)
    sizes = r.next(73, "the dimension line")
    element["size"] = (int(sizes[0:5]), int(sizes[6:11]))
    r.next(57)
    r.next(71)
    r.next(24)
    r.next(20, "the project designation")
    for _ in range(3):
        r.next(20)
    r.word(b"END")


def contour(r, element):
    r.word(b"CONTOUR_")
    r.word(b"610")
    r.word(b"01")
    count = r.next(8, "the contour count line")
    chain = points(r, int(count[6:8]), element)
    r.word(b"END")
    if not chain:
        r.fault("an element without outline")
    xs = [p[0] for p in chain]
    ys = [p[1] for p in chain]
    element["contour"] = (max(xs) - min(xs), max(ys) - min(ys))
    element["outline"] = chain


def cutouts(r, element):
    r.word(b"CUTOUT__")
    r.word(b"610")
    count = int(r.next(2, "the opening count"))
    seen = {}
    for k in range(count):
        head = r.next(52, "an opening's head line")
        if int(head[0:2]) != k + 1:
            r.fault("opening %d numbered %r" % (k + 1, head[0:2]))
        chain = points(r, int(head[50:52]), element)
        element["inside"].append(("opening %d" % (k + 1), chain))
        key = (head[2:], tuple(chain))
        if key in seen:
            element["duplicates"].append("openings %d and %d" % (seen[key], k + 1))
        else:
            seen[key] = k + 1
    r.word(b"END")
    element["openings"] += count


def mountparts(r, element):
    r.word(b"MOUNPART")
    r.word(b"610")
    count = int(r.next(3, "the embedded part count"))
    seen = {}
    for k in range(count):
        first = r.next(63, "an embedded part's first line")
        if int(first[0:3]) != k + 1:
            r.fault("embedded part %d numbered %r" % (k + 1, first[0:3]))
        r.next(20)
        r.next(20)
        line = r.next(54, "an embedded part's measures")
        for field in (line[10:16], line[17:23]):
            if number(field) < 0:
                element["negatives"].append("embedded part centre %r" % field)
        chain = points(r, int(line[52:54]), element)
        # A lifting anchor reaches out of the concrete: its centre lies in the element.
        element["inside"].append(("embedded part %d centre" % (k + 1), [(number(line[10:16]), number(line[17:23]))]))
        key = (first[3:], line, tuple(chain))
        if key in seen:
            element["duplicates"].append("embedded parts %d and %d" % (seen[key], k + 1))
        else:
            seen[key] = k + 1
    r.word(b"END")
    element["mountparts"] += count


def rodstock(r, element):
    r.word(b"RODSTOCK")
    r.word(b"610")
    count = int(r.next(3, "the bar record count"))
    seen = {}
    for k in range(count):
        a = r.next(75, "record line A")
        b = r.next(33, "record line B")
        record = [a[3:], b]
        if int(a[0:3]) != k + 1:
            r.fault("bar record %d numbered %r" % (k + 1, a[0:3]))
        for what, field in (("start X", a[37:43]), ("start Y", a[44:50])):
            if number(field) < 0:
                element["negatives"].append("bar %d %s %r" % (k + 1, what, field))
        element["bars"].append((k + 1, number(a[37:43]), number(a[44:50]), int(a[31:36]), a[58:62] == b"+090",
                                int(b[24:29])))
        if b[30:33] == b"002":
            record.append(r.next(6, "bending line 1"))
            record.append(r.next())
            element["bent"] += 1
        key = b"|".join(record)
        if key in seen:
            element["duplicates"].append("bar records %d and %d" % (seen[key], k + 1))
        else:
            seen[key] = k + 1
    r.word(b"END")
    element["records"] += count


def girders(r, element):
    r.word(b"BRGIRDER")
    r.word(b"610")
    count = int(r.next(3, "the girder record count"))
    seen = {}
    for k in range(count):
        a = r.next(58, "girder line A")
        b = r.next(35, "girder line B")
        for what, field in (("start X", a[31:37]), ("start Y", a[38:44])):
            if number(field) < 0:
                element["negatives"].append("girder %d %s %r" % (k + 1, what, field))
        element["inside"].append(("girder %d start" % (k + 1), [(number(a[31:37]), number(a[38:44]))]))
        key = a[3:] + b"|" + b
        if key in seen:
            element["duplicates"].append("girder records %d and %d" % (seen[key], k + 1))
        else:
            seen[key] = k + 1
    r.word(b"END")
    element["girders"] += count


def inside(point, outline):
    """Whether the point lies inside the closed outline or on it (1 mm either way)."""
    x, y = point
    n = len(outline)
    for i in range(n - 1):
        (ax, ay), (bx, by) = outline[i], outline[i + 1]
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= 1:
            return True
    crossings = 0
    for i in range(n - 1):
        (ax, ay), (bx, by) = outline[i], outline[i + 1]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            crossings += 1
    return crossings % 2 == 1


def outside_faults(e):
    """What of the element does not lie in its outline."""
    outline = e["outline"]
    faults = []
    for what, chain in e["inside"]:
        for p in chain:
            if not inside(p, outline):
                faults.append("%s: point (%d, %d) outside the outline" % (what, p[0], p[1]))
                break
    xs = [p[0] for p in outline]
    ys = [p[1] for p in outline]
    for number_, x, y, length, along_y, height in e["bars"]:
        across, low, high = (x, min(xs), max(xs)) if along_y else (y, min(ys), max(ys))
        run, run_low, run_high = (y, min(ys), max(ys)) if along_y else (x, min(xs), max(xs))
        if not low - 1 <= across <= high + 1 or run + length < run_low or run - length > run_high:
            faults.append("bar %d at (%d, %d), %d long along %s, outside the outline" %
                          (number_, x, y, length, "Y" if along_y else "X"))
        if not 0 <= height <= e["thickness"]:
            faults.append("bar %d %d mm high in an element %d mm thick" % (number_, height, e["thickness"]))
    return faults


def read_file(path):
    with open(path, "rb") as f:
        data = f.read()
    name = os.path.basename(path)
    if not data.endswith(b"\r\n") or b"\n" in data.replace(b"\r\n", b""):
        raise Fault("%s: lines are not ended by CR LF" % name)
    data.decode("cp936")
    r = Reader(name, data[:-2].split(b"\r\n"))
    elements = []
    while r.peek() is not None:
        element = {"negatives": [], "duplicates": [], "openings": 0, "mountparts": 0, "records": 0, "bent": 0,
                   "girders": 0, "inside": [], "bars": []}
        element["code"] = header(r)
        slabdate(r, element)
        contour(r, element)
        cutouts(r, element)
        mountparts(r, element)
        if r.peek() == b"RODSTOCK":
            rodstock(r, element)
        if r.peek() == b"BRGIRDER":
            girders(r, element)
        r.word(b"END SLABDATE")
        r.word(b"END HEADER__")
        elements.append(element)
    codes = [e["code"] for e in elements]
    if codes not in ([b"00"], [b"09"], [b"01", b"02"]):
        raise Fault("%s: element sequence %r" % (name, codes))
    return elements


def main(folder, expected_file):
    with open(expected_file, encoding="utf-8") as f:
        expected = [line.rstrip("\n") for line in f if line.rstrip("\n")]
    faults = []
    if len(set(expected)) != len(expected):
        faults.append("the expected member names repeat")
    files = sorted(os.listdir(folder))
    names = [os.fsdecode(f) for f in files]
    for missing in sorted(set(expected) - set(names)):
        faults.append("no file for member %s" % missing)
    for extra in sorted(set(names) - set(expected)):
        faults.append("a file of no member: %s" % extra)
    totals = {"records": 0, "bent": 0, "mountparts": 0, "girders": 0}
    for name in names:
        try:
            elements = read_file(os.path.join(folder, name))
        except (Fault, UnicodeDecodeError, ValueError) as e:
            faults.append(str(e))
            continue
        for i, e in enumerate(elements):
            where = "%s element %d" % (name, i + 1)
            if not name.encode("cp936").endswith(e["name"].encode("cp936")) or not e["name"]:
                faults.append("%s: element field %r does not name the member" % (where, e["name"]))
            if e["size"] != e["contour"]:
                faults.append("%s: SLABDATE dimensions X/Y %d x %d, its contour %d x %d" %
                              ((where,) + e["size"] + e["contour"]))
            for n in outside_faults(e):
                faults.append("%s: %s" % (where, n))
            for n in e["negatives"]:
                faults.append("%s: negative coordinate: %s" % (where, n))
            for d in e["duplicates"]:
                faults.append("%s: alike in every field: %s" % (where, d))
            for key in totals:
                totals[key] += e[key]
    for fault in faults:
        print(fault)
    print("files %d records %d bent %d mountparts %d girders %d" %
          (len(names), totals["records"], totals["bent"], totals["mountparts"], totals["girders"]))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
