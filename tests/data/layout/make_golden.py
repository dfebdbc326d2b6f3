#!/usr/bin/python3
"""Writes the golden layout files of this folder from the record tables of the layout block
(an encoder of its own, independent of the program's writer): int 0, then the manager block with
a contents layout and one set of each kind the version holds. Run it from this folder."""
import struct

def v(x):
    neg = x < 0
    m = -x if neg else x
    first = (m & 0x3F) | (0x40 if neg else 0)
    m >>= 6
    out = bytearray([first | (0x80 if m else 0)])
    while m:
        b = m & 0x7F
        m >>= 7
        out.append(b | (0x80 if m else 0))
    return bytes(out)

def f(x):
    return v(struct.unpack('<i', struct.pack('<f', x))[0])

def s(t):
    b = t.encode('utf-8')
    return v(len(b)) + b

def rect(l, r, t, b):
    return f(l) + f(r) + f(t) + f(b)

def text(t, l, r, top, bottom, h):
    return s(t) + rect(l, r, top, bottom) + f(h)

AREAS = [8, 11, 17, 23, 14]
# (index, since) in stored order
SWITCHES = [
    [(0, 198), (1, 198), (2, 198), (3, 198), (4, 198), (6, 200), (7, 200), (8, 200), (9, 200), (5, 245),
     (10, 375), (11, 375), (12, 483)],
    [(i, 337) for i in range(7)] + [(7, 375), (8, 483)],
    [(i, 327) for i in range(8)] + [(8, 483)],
    [(i, 319) for i in range(6)] + [(6, 375), (7, 483)],
    [(i, 0) for i in range(6)] + [(6, 483)],
]

def stored_areas(kind, version):
    n = AREAS[kind]
    out = []
    for i in range(n):
        if version <= 374 and ((kind == 0 and i >= n - 2) or (kind == 1 and i >= n - 1) or (kind == 3 and i == 9)):
            continue
        out.append(i)
    return out

def set_record(kind, version, factor):
    b = s("frameX") + rect(0.0, 0.594, 0.42, 0.0) + f(2.0) + f(factor) + v(0)
    b += text("T", 0.5, 0.58, 0.09, 0.05, 0.0056) + text("1:2", 0.5, 0.54, 0.03, 0.02, 0.005)
    b += text("N-1", 0.54, 0.58, 0.03, 0.02, 0.005)
    for i in stored_areas(kind, version):
        b += v(i % 4) + rect(0.01 * i, 0.01 * i + 0.005, 0.3, 0.2)
        if version <= 161:
            b += f(9.0) * 4
    b += v(2) + text("extra one", 0.1, 0.2, 0.1, 0.09, 0.003) + text("extra two", 0.2, 0.3, 0.1, 0.09, 0.003)
    if version > 143:
        if version >= 362:
            b += v(1)
        if version >= 380:
            b += f(0.25) + f(0.75)
        if version >= 433:
            b += text("M", 0.5, 0.51, 0.04, 0.03, 0.005)
    for index, since in SWITCHES[kind]:
        if version >= since:
            b += v(1)
    return b

def contents(version):
    b = f(1.5) + rect(0.0, 0.21, 0.297, 0.0) + rect(0.05, 0.13, 0.24, 0.03)
    b += f(0.1) + f(0.01) + f(-0.025) + f(0.02) + f(-0.037) + f(0.03) + f(0.102) + f(0.04)
    if version >= 130:
        b += f(0.2) + f(0.21) + f(0.22) + f(0.23)
    return b + s("resource/dwg/contents.dwg") + v(25) + v(1) + v(0) + v(1) + v(0)

def block(version):
    b = v(version) + (v(5) + v(6) if version >= 159 else v(7) + v(8)) + v(1) + contents(version)
    b += v(1) + s("LayoutP1") + set_record(0, version, 2.0 if version >= 162 else 1.5)
    if version >= 159:
        b += v(5) + v(6) + v(3) + s("Q-") + v(30)
        b += v(2) + v(11) + v(12) + v(2) + v(21) + v(22) + v(2) + s("F1-") + s("F2-") + v(2) + v(20) + v(22) + v(1)
    if version >= 162:
        b += f(0.005)
    if version >= 505:
        for kind, name in ((1, "LayoutB1"), (2, "LayoutC1"), (3, "LayoutW1"), (4, "LayoutS1")):
            b += v(1) + s(name) + set_record(kind, version, 1.5)
    return b

for version in (161, 380, 516):
    with open("v%d.Layout" % version, "wb") as out:
        out.write(v(0) + block(version))
