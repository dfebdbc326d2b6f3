#!/usr/bin/env python3
"""Independent reader of a custom bar shape file (".kvtacr").

The file is a run of archive integers: the first byte holds a continue bit (0x80), a sign bit
(0x40) and six bits of magnitude, each further byte a continue bit and seven more bits; strings
are a length integer followed by the bytes. The reader checks the leading word, the version and
the opening tag, finds the closing tag, and decodes the tail before it against the expected
segment lengths: n, the n lengths, then the closing tag and the include-arc flag at the very end.

Usage: read_custom_rebar_shape.py FILE LENGTH...   (prints "ok version=V include_arc=A")
"""
import sys

TAG = b"CustomRebarInfo"


def varint(data, pos):
    b = data[pos]
    pos += 1
    negative = bool(b & 0x40)
    value = b & 0x3F
    shift = 6
    more = b & 0x80
    while more:
        b = data[pos]
        pos += 1
        value |= (b & 0x7F) << shift
        shift += 7
        more = b & 0x80
    return (-value if negative else value), pos


def encode(value):
    negative = value < 0
    magnitude = -value if negative else value
    rest = magnitude >> 6
    out = bytearray([(0x80 if rest else 0) | (0x40 if negative else 0) | (magnitude & 0x3F)])
    while rest:
        group = rest & 0x7F
        rest >>= 7
        out.append((0x80 if rest else 0) | group)
    return bytes(out)


def main():
    path = sys.argv[1]
    lengths = [int(v) for v in sys.argv[2:]]
    data = open(path, "rb").read()
    lead, pos = varint(data, 0)
    version, pos = varint(data, pos)
    size, pos = varint(data, pos)
    opening = data[pos:pos + size]
    pos += size
    if lead != 0 or opening != TAG:
        sys.exit("bad header: lead %d tag %r" % (lead, opening))
    closing = data.rfind(encode(len(TAG)) + TAG)
    if closing <= pos:
        sys.exit("no closing tag")
    after = closing + 1 + len(TAG)
    include_arc = 1
    if version >= 492:
        include_arc, end = varint(data, after)
        if end != len(data) or include_arc not in (0, 1):
            sys.exit("bytes after the include-arc flag")
    tail = encode(len(lengths)) + b"".join(encode(v) for v in lengths)
    if data[closing - len(tail):closing] != tail:
        sys.exit("segment lengths differ: %r" % data[closing - len(tail):closing])
    common = data[closing - len(tail) - 1]
    if common not in (0, 1):
        sys.exit("common flag %d" % common)
    print("ok version=%d include_arc=%d" % (version, include_arc))


if __name__ == "__main__":
    main()
