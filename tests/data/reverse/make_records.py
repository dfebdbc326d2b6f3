#!/usr/bin/python3
"""Writes the golden recognition records beside this script, field by field from the record
tables, with a varint writer of its own: a sheet record for every file version that changed the
format, the processor block from 474 on, and a row blob and a formula blob. The values are the
ones tests/reverse/RecognitionArchiveTest.cpp expects.

Run: /usr/bin/python3 tests/data/reverse/make_records.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
VERSIONS = [258, 386, 400, 408, 474, 509, 510, 511, 512, 513, 515, 516]


def varint(v):
    neg = v < 0
    m = -v if neg else v
    rest = m >> 6
    out = bytearray([(0x80 if rest else 0) | (0x40 if neg else 0) | (m & 0x3F)])
    while rest:
        g = rest & 0x7F
        rest >>= 7
        out.append((0x80 if rest else 0) | g)
    return bytes(out)


def i(v):
    return varint(v)


def word(f):
    # The float's bit pattern taken as a signed 32-bit integer.
    return varint(struct.unpack('<i', struct.pack('<f', f))[0])


def text(s):
    b = s.encode('utf-8') if isinstance(s, str) else s
    return varint(len(b)) + b


def plate(v, number, count):
    out = i(2) + text(number) + i(count) + i(2) + i(3) + text('1#/2') + text('3.000~6.000')
    for f in (0.06, 0.07, 3.42, 1.855, 0.95, -1.5, 0.38, 0.76):
        out += word(f)
    if v >= 515:
        out += i(2) + text('A1') + text('A2') + text('备注')
    return out


def formula(v, long_form, multiplier):
    out = i(3) + text(b'L') + word(6.25) + i(100)
    out += i(2) + i(1) + i(-2)
    out += i(1)
    if long_form:
        out += i(1000)
    out += i(multiplier)
    if v >= 511:
        out += i(10)
    return out


def bar_row(v, full, kind, mark):
    out = i(kind) + i(2) + text(mark) + text('HRB400') + text('注') + text('C8@200')
    for f in (0.006, 2.4, 4.8, 0.947, 1.894):
        out += word(f)
    out += i(2) + text(b'\x89PNG1') + word(40) + word(20) + text(b'') + word(0) + word(0)
    if v >= 386:
        out += i(5) + text(b'A80')
    if v >= 400:
        out += i(7)
    if v >= 408:
        out += word(0.005)
    if v >= 474:
        out += i(1)
        if full:
            out += text(b'snap')
    if v >= 509:
        out += word(0.004) + word(2.0) + word(0.5)
        out += i(1) + formula(v, True, 2 if v <= 512 else 200)
    if v >= 510:
        out += i(11)
    return out


def embed(kind, name, count):
    return i(kind) + text(name) + text('86X86') + text('线盒') + i(count)


def result(v):
    out = i(0) + plate(v, '1PCB-1', 4)
    if v >= 515:
        out += i(1) + plate(v, '1PCB-2', 6)
    out += i(1) + bar_row(v, True, 0, '1')
    out += i(1) + bar_row(v, True, 3, 'T1')
    out += i(1) + embed(1, 'XH1', 2)
    out += i(0)
    out += i(2) + embed(1, 'M1', 3) + embed(4, 'M2', 1)
    return out


def sheet(v):
    out = text(b'[BO]DwgDraw') + i(77)
    if v >= 258:
        out += i(123456789012)
    out += result(v)
    for f in (0.0, 10.0, 20.0, -5.0, 1.0, 2.0, 3.0, 4.0, -1.5, 0.25, 7.0, 8.0):
        out += word(f)
    return out


def processor(v):
    out = i(1) + sheet(v)
    out += i(2) + text('A80') + i(5) + text(b'x') + text('B70') + i(8) + text(b'')
    out += i(1) + text('M1')
    if v >= 516:
        out += i(2) + i(0) + i(1) + i(1) + text('板') + varint(0x100000005)
    return out


def write(name, body):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(b'\x00' + body)  # the stream's format flag


for v in VERSIONS:
    write('sheet_%d.bin' % v, sheet(v))
    if v >= 474:
        write('processor_%d.bin' % v, processor(v))
write('row_blob.bin', i(516) + bar_row(516, False, 0, '1'))
write('formula_blob.bin', i(516) + formula(516, False, 200))
