#!/usr/bin/python3
"""Column checker of Unitechnik 6.1 files, written from the format's tables alone.

Every line of every file is sliced by its byte columns (code page 936, as the plant reads them)
and each slice is checked against the field the tables give it: fixed fillers, widths, number
forms, counts and the chain of the point lines. Prints one line per fault; exit status 1 when
any was found, 2 when a file cannot be read at all.

Usage: unitechnik_columns.py FILE...
"""
import re
import sys

SIGNED_SIX = re.compile(rb"^(\+\d{5}|-\d{5}|000000)$")
POINT = rb"([+-]\d{5}) ([+-]\d{5})"


class Fault(Exception):
    pass


class Lines:
    def __init__(self, lines):
        self.lines = lines
        self.at = 0

    def next(self):
        if self.at >= len(self.lines):
            raise Fault("file ends early after line %d" % self.at)
        self.at += 1
        return self.lines[self.at - 1]

    def peek(self):
        return self.lines[self.at] if self.at < len(self.lines) else None

    def where(self):
        return self.at


def expect(cond, lines, what):
    if not cond:
        raise Fault("line %d: %s" % (lines.where(), what))


def exact(lines, text):
    line = lines.next()
    expect(line == text, lines, "%r expected, found %r" % (text, line))
    return line


def match(lines, pattern, what):
    line = lines.next()
    m = re.fullmatch(pattern, line)
    expect(m is not None, lines, "%s: %r" % (what, line))
    return m


def blanks(lines, n):
    exact(lines, b" " * n)


def header(lines):
    exact(lines, b"HEADER__")
    exact(lines, b"610")
    line = lines.next()
    expect(len(line) == 46, lines, "shell line is 46 columns, found %d" % len(line))
    line[0:20].decode("cp936")  # the order, cut at a character boundary
    expect(line[20:41] == b" " * 21, lines, "columns 21-41 are blank")
    code = line[41:43]
    expect(code in (b"00", b"09", b"01", b"02"), lines, "shell code %r" % code)
    expect(line[43:46] == b"   ", lines, "columns 44-46 are blank")
    line = lines.next()
    expect(len(line) == 20, lines, "component line is 20 columns, found %d" % len(line))
    line.decode("cp936")
    for _ in range(3):
        blanks(lines, 20)
    for _ in range(2):
        for n in (25, 25, 8, 25):
            blanks(lines, n)
    match(lines, rb"(\d{2})\.(\d{2})\.(\d{4})", "export date")
    line = lines.next()
    expect(len(line) == 40 and line.startswith(b"KVTA."), lines, "sender field of 40 columns: %r" % line)
    line.decode("cp936")
    exact(lines, b"0 01 000")
    exact(lines, b"END")
    return code


def slabdate(lines):
    exact(lines, b"SLABDATE")
    exact(lines, b"610")
    line = lines.next()
    expect(len(line) == 91, lines, "element line is 91 columns, found %d" % len(line))
    name = line[0:15]
    name.decode("cp936")  # cut at a character boundary
    expect(line[15:16] == b" ", lines, "column 16 is blank")
    expect(line[16:50] == b"0 00 00 00 000 00000 000 000 00 00", lines, "fixed zeros of line 3")
    expect(line[50:91] == b" " * 41, lines, "columns 51-91 are blank")
    m = match(
        lines,
        rb"(\d{2}\.\d{3}) 000 00          0\.000 (\d{5}\.\d) (\d{4}) (\d{3}) 000 000 000 000 (\d{4})",
        "area, weight and thickness line",
    )
    expect(m.group(3) == m.group(5), lines, "both thickness fields agree")
    exact(lines, b"01")
    word = "板".encode("cp936") + b"|" + "墙".encode("cp936")
    match(lines, rb"01 00 (\d{3}) (C\d{2}|)" + b" " * 18 + rb"2\.500 (\d{5}\.\d) (" + word + b")" + b" " * 19,
          "layer thickness, grade, density, volume and member kind")
    match(lines, rb"\d{5} \d{5}( [+-]\d{4}){4} 0 00000 0 00000 000000 000000 \+00 \+00", "sizes and overhangs")
    exact(lines, b" " * 14 + b"0001 0000 00" + b" " * 31)
    exact(lines, b"+000000 +000000 +000000 +000000 +000000 +000000 +000000 +000000 +000000")
    exact(lines, b"+00000 +00000 +00000 000")
    line = lines.next()
    expect(len(line) == 20, lines, "project line is 20 columns, found %d" % len(line))
    line.decode("cp936")
    expect(line.rstrip(b" ").endswith(name.rstrip(b" ")) or name.rstrip(b" ") == b"", lines,
           "the project designation ends with the element name")
    for _ in range(3):
        blanks(lines, 20)
    exact(lines, b"END")


def point_lines(lines, count):
    """Reads count point lines; returns the chain of points they describe."""
    chain = []
    for k in range(count):
        line = lines.next()
        m = re.fullmatch(rb"P ([1-5])((?: " + POINT + rb"(?: 0008)?)+)", line)
        expect(m is not None, lines, "point line: %r" % line)
        n = int(m.group(1))
        body = m.group(2)
        points = []
        pos = 0
        for i in range(n):
            width = 14 if i == 0 else 19
            piece = body[pos:pos + width]
            expect(len(piece) == width, lines, "point %d of %d is cut short" % (i + 1, n))
            pm = re.fullmatch(rb" " + POINT + (rb" 0008" if i > 0 else rb""), piece)
            expect(pm is not None, lines, "point %d: %r" % (i + 1, piece))
            points.append((int(pm.group(1)), int(pm.group(2))))
            pos += width
        expect(pos == len(body), lines, "point count %d does not match the line" % n)
        if chain:
            expect(points[0] == chain[-1], lines, "a continued line starts with the last point before it")
            chain.extend(points[1:])
        else:
            chain.extend(points)
        if k < count - 1:
            expect(n == 5, lines, "only the last point line holds fewer than five points")
    if chain:
        expect(chain[0] == chain[-1], lines, "the polygon closes on its first point")
    return chain


def contour(lines):
    exact(lines, b"CONTOUR_")
    exact(lines, b"610")
    exact(lines, b"01")
    m = match(lines, rb"01 00 (\d{2})", "contour count line")
    chain = point_lines(lines, int(m.group(1)))
    exact(lines, b"END")
    return chain


def cutouts(lines):
    exact(lines, b"CUTOUT__")
    exact(lines, b"610")
    count = int(match(lines, rb"(\d{2})", "opening count").group(1))
    for k in range(count):
        m = match(lines, rb"(\d{2}) (\d\.\d{3}) " + b" " * 40 + rb" (\d{2})", "opening header")
        expect(int(m.group(1)) == k + 1, lines, "openings are numbered from 1")
        point_lines(lines, int(m.group(3)))
    exact(lines, b"END")
    return count


def mountparts(lines):
    exact(lines, b"MOUNPART")
    exact(lines, b"610")
    count = int(match(lines, rb"(\d{3})", "embedded part count").group(1))
    for k in range(count):
        m = match(lines, rb"(\d{3}) 000 000" + b" " * 52, "embedded part line 1")
        expect(int(m.group(1)) == k + 1, lines, "embedded parts are numbered from 1")
        blanks(lines, 20)
        blanks(lines, 20)
        m = match(lines, rb"(\d\.\d{3}) (\d{3}) \+(\d{5}) \+(\d{5}) \+00000 0000 000 (\d{5}) (\d{5}) (\d{2})",
                  "embedded part line 4")
        point_lines(lines, int(m.group(7)))
    exact(lines, b"END")
    return count


def rodstock(lines):
    exact(lines, b"RODSTOCK")
    exact(lines, b"610")
    count = int(match(lines, rb"(\d{3})", "bar record count").group(1))
    for k in range(count):
        a = lines.next()
        expect(len(a) == 75, lines, "record line A is 75 columns, found %d" % len(a))
        expect(int(a[0:3]) == k + 1 and a[0:3].isdigit(), lines, "record number %d" % (k + 1))
        expect(a[3:7] == b" 000" and a[7:8] == b" ", lines, "columns 4-8")
        expect(a[8:9].isdigit(), lines, "layer digit")
        expect(a[9:10] == b" ", lines, "column 10")
        expect(a[10:20].decode("ascii") is not None, lines, "steel grade")
        expect(a[20:26] == b" 00001" and a[26:27] == b" ", lines, "columns 21-27")
        expect(a[27:30].isdigit() and a[30:31] == b" ", lines, "diameter")
        expect(a[31:36].isdigit() and a[36:37] == b" ", lines, "length")
        expect(SIGNED_SIX.match(a[37:43]) is not None and a[43:44] == b" ", lines, "start X %r" % a[37:43])
        expect(SIGNED_SIX.match(a[44:50]) is not None, lines, "start Y %r" % a[44:50])
        expect(a[50:57] == b" +00000" and a[57:58] == b" ", lines, "columns 51-58")
        expect(a[58:62] in (b"+000", b"+090"), lines, "direction %r" % a[58:62])
        expect(a[62:73] == b" " * 11 and a[73:75] == b" 0", lines, "columns 63-75")
        b = lines.next()
        expect(len(b) == 33, lines, "record line B is 33 columns, found %d" % len(b))
        expect(b[0:24] == b"000 000 000 00000 00000 ", lines, "columns 1-24 of line B")
        expect(b[24:29].isdigit() and b[29:30] == b" ", lines, "height")
        expect(b[30:33] in (b"000", b"002"), lines, "bend mark %r" % b[30:33])
        if b[30:33] == b"002":
            exact(lines, b"000 01")
            m = match(lines, rb"01 (\d{2})((?: \d{5}(?: \+\d{3}| -\d{3}))+)", "bending line")
            legs = re.findall(rb" \d{5}(?: \+\d{3}| -\d{3})", m.group(2))
            expect(len(legs) == int(m.group(1)), lines, "leg count %s for %d legs" % (m.group(1), len(legs)))
            expect(legs[-1].endswith(b" +000"), lines, "nothing bends after the last leg")
    exact(lines, b"END")
    return count


def girders(lines):
    exact(lines, b"BRGIRDER")
    exact(lines, b"610")
    count = int(match(lines, rb"(\d{3})", "girder record count").group(1))
    expect(count > 0, lines, "a girder block holds records")
    for k in range(count):
        a = lines.next()
        expect(len(a) == 58, lines, "girder line A is 58 columns, found %d" % len(a))
        expect(a[0:3].isdigit() and int(a[0:3]) == k + 1, lines, "girder record number %d" % (k + 1))
        expect(a[3:13] == b" 000 00001" and a[13:14] == b" ", lines, "columns 4-14")
        d = re.fullmatch(rb"WKkA(\d+)( 7/7| 7/| 7| |)", a[14:24])
        expect(d is not None, lines, "type designation %r" % a[14:24])
        expect(len(b"WKkA" + d.group(1) + d.group(2)) == 10, lines, "designation of ten columns")
        expect(a[24:25] == b" " and a[25:30].isdigit() and a[30:31] == b" ", lines, "girder length")
        expect(SIGNED_SIX.match(a[31:37]) is not None and a[37:38] == b" ", lines, "girder start X")
        expect(SIGNED_SIX.match(a[38:44]) is not None, lines, "girder start Y")
        expect(a[44:51] == b" +00000" and a[51:52] == b" ", lines, "columns 45-52")
        expect(a[52:56] in (b"+000", b"+090") and a[56:58] == b" 0", lines, "girder direction")
        b = lines.next()
        expect(len(b) == 35, lines, "girder line B is 35 columns, found %d" % len(b))
        expect(b[0:7] == b"000 000" and b[7:8] == b" ", lines, "columns 1-8 of girder line B")
        expect(b[8:11].isdigit() and int(b[8:11]) == int(d.group(1)), lines, "height agrees with the designation")
        expect(b[11:12] == b" " and re.fullmatch(rb"\d{6}|\d+\.\d+", b[12:18]) and len(b[12:18]) == 6, lines,
               "weight %r" % b[12:18])
        expect(b[18:19] == b" " and b[19:21].isdigit(), lines, "chord diameter")
        expect(b[21:25] == b" 001" and b[25:26] == b" ", lines, "columns 22-26")
        expect(b[26:31].isdigit() and b[31:35] == b" 000", lines, "reference height and columns 32-35")
    exact(lines, b"END")
    return count


def sequence(lines):
    code = header(lines)
    slabdate(lines)
    contour(lines)
    cutouts(lines)
    mountparts(lines)
    if lines.peek() == b"RODSTOCK":
        rodstock(lines)
    elif code in (b"09", b"01", b"02"):
        raise Fault("line %d: a wall always has a RODSTOCK block" % (lines.where() + 1))
    if lines.peek() == b"BRGIRDER":
        expect(code in (b"00", b"09", b"01"), lines, "no girders in the second element of a wall")
        girders(lines)
    exact(lines, b"END SLABDATE")
    exact(lines, b"END HEADER__")
    return code


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    faults = []
    if not data.endswith(b"\r\n"):
        faults.append("the last line has no CR LF")
    raw = data.split(b"\r\n")
    if raw and raw[-1] == b"":
        raw.pop()
    for i, line in enumerate(raw):
        if b"\n" in line or b"\r" in line:
            faults.append("line %d: a line end other than CR LF" % (i + 1))
    try:
        data.decode("cp936")
    except UnicodeDecodeError as e:
        faults.append("not code page 936: %s" % e)
    if faults:
        return faults
    lines = Lines(raw)
    codes = []
    try:
        while lines.peek() is not None:
            codes.append(sequence(lines))
    except Fault as e:
        return [str(e)]
    except (ValueError, UnicodeDecodeError) as e:
        return ["line %d: %s" % (lines.where(), e)]
    if not codes:
        return ["no element in the file"]
    if codes not in ([b"00"], [b"09"], [b"01", b"02"]):
        return ["element sequence codes %r" % codes]
    return []


def main(paths):
    status = 0
    for path in paths:
        try:
            faults = check(path)
        except OSError as e:
            print("%s: %s" % (path, e))
            return 2
        for fault in faults:
            print("%s: %s" % (path, fault))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
