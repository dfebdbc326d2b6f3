#!/usr/bin/python3
"""An independent reader of "*.Layout" files, written from the record tables of the layout
block: int 0, the block, nothing else. Prints one line per set ("kind name scale areas texts
switches") and "end" when the file was read to its last byte; exits 1 on any short read."""
import struct
import sys

AREAS = [8, 11, 17, 23, 14]
SWITCHES = [
    [198] * 5 + [200] * 4 + [245, 375, 375, 483],
    [337] * 7 + [375, 483],
    [327] * 8 + [483],
    [319] * 6 + [375, 483],
    [0] * 6 + [483],
]


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def varint(self):
        if self.pos >= len(self.data):
            raise EOFError
        b = self.data[self.pos]
        self.pos += 1
        neg = b & 0x40
        value = b & 0x3F
        shift = 6
        while b & 0x80:
            if self.pos >= len(self.data):
                raise EOFError
            b = self.data[self.pos]
            self.pos += 1
            value |= (b & 0x7F) << shift
            shift += 7
        return -value if neg else value

    def float(self):
        v = self.varint()
        return struct.unpack('<f', struct.pack('<I', v & 0xFFFFFFFF))[0]

    def string(self):
        n = self.varint()
        if n < 0 or self.pos + n > len(self.data):
            raise EOFError
        s = self.data[self.pos:self.pos + n]
        self.pos += n
        return s.decode('utf-8', 'replace')


def text_area(r):
    t = r.string()
    for _ in range(5):
        r.float()
    return t


def set_record(r, kind, version):
    r.string()                      # frame name
    for _ in range(4):
        r.float()                   # sheet
    scale = r.float()
    r.float()                       # table text factor
    r.varint()                      # option flag
    for _ in range(3):
        text_area(r)
    areas = AREAS[kind]
    if version <= 374:
        areas -= {0: 2, 1: 1, 3: 1}.get(kind, 0)
    for _ in range(areas):
        r.varint()
        for _ in range(4 if version > 161 else 8):
            r.float()
    texts = [text_area(r) for _ in range(r.varint())]
    if version > 143:
        if version >= 362:
            r.varint()
        if version >= 380:
            r.float()
            r.float()
        if version >= 433:
            text_area(r)
    switches = [r.varint() for since in SWITCHES[kind] if version >= since]
    return scale, areas, texts, switches


def main(path):
    r = Reader(open(path, 'rb').read())
    try:
        if r.varint() != 0:
            raise EOFError
        version = r.varint()
        r.varint()
        r.varint()
        if r.varint() == 1:
            r.float()
            for _ in range(20 if version >= 130 else 16):
                r.float()
            r.string()
            r.varint()
            for _ in range(4):
                r.varint()
        lines = []

        def sets(kind):
            for _ in range(r.varint()):
                name = r.string()
                scale, areas, texts, switches = set_record(r, kind, version)
                lines.append('%d %s %g %d %d %s' % (kind, name, scale, areas, len(texts),
                                                    ''.join(str(s) for s in switches)))

        sets(0)
        if version >= 159:
            for _ in range(3):
                r.varint()
            r.string()
            r.varint()
            for _ in range(2):
                for _ in range(r.varint()):
                    r.varint()
            for _ in range(r.varint()):
                r.string()
            for _ in range(r.varint()):
                r.varint()
            r.varint()
        if version >= 162:
            r.float()
        if version >= 505:
            for kind in range(1, 5):
                sets(kind)
    except EOFError:
        print('short at %d' % r.pos)
        return 1
    for line in lines:
        print(line)
    if r.pos != len(r.data):
        print('trailing bytes at %d' % r.pos)
        return 1
    print('end')
    return 0


sys.exit(main(sys.argv[1]))
