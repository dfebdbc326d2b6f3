#!/usr/bin/python3
# Opens a project envelope with nothing but Python's own integers: reads the ElGamal private
# key from its PKCS#8 PEM text, decrypts the key blob (EME-PKCS1-v1_5) and prints the content
# key and the cipher text in hexadecimal, one per line, for openssl to finish the job.
# Usage: elgamal_open.py ENVELOPE PRIVATE_KEY_PEM
import base64
import sys


def der_integers(data):
    """All INTEGERs of a DER structure in order, looking into SEQUENCEs and OCTET STRINGs."""
    out = []
    pos = 0
    while pos < len(data):
        tag = data[pos]
        length = data[pos + 1]
        pos += 2
        if length & 0x80:
            count = length & 0x7F
            length = int.from_bytes(data[pos:pos + count], "big")
            pos += count
        body = data[pos:pos + length]
        if len(body) != length:
            raise ValueError("truncated DER")
        pos += length
        if tag == 0x02:
            out.append(int.from_bytes(body, "big", signed=True))
        elif tag in (0x30, 0x04):
            out.extend(der_integers(body))
    return out


def read_varint(data, pos):
    """Sign-and-magnitude varint: bit 7 continues, bit 6 of the first byte is the sign."""
    byte = data[pos]
    value = byte & 0x3F
    negative = bool(byte & 0x40)
    shift = 6
    pos += 1
    while byte & 0x80:
        byte = data[pos]
        value |= (byte & 0x7F) << shift
        shift += 7
        pos += 1
    return (-value if negative else value), pos


def read_string(data, pos):
    length, pos = read_varint(data, pos)
    if length < 0 or pos + length > len(data):
        raise ValueError("string runs past the end")
    return data[pos:pos + length], pos + length


def main():
    envelope = open(sys.argv[1], "rb").read()
    pem = open(sys.argv[2]).read()
    body = "".join(line for line in pem.splitlines() if line and not line.startswith("-----"))
    ints = der_integers(base64.b64decode(body))
    # PKCS#8: version, then the group (p, g, q), then the private value x.
    p, x = ints[1], ints[-1]

    pos = 0
    _flag, pos = read_varint(envelope, pos)
    _version, pos = read_varint(envelope, pos)
    blob, pos = read_string(envelope, pos)
    cipher, pos = read_string(envelope, pos)

    k = (p.bit_length() + 7) // 8
    if len(blob) != 2 * k:
        raise ValueError("key blob of %d bytes" % len(blob))
    a = int.from_bytes(blob[:k], "big")
    b = int.from_bytes(blob[k:], "big")
    m = b * pow(a, p - 1 - x, p) % p
    encoded = m.to_bytes(k, "big").lstrip(b"\x00")
    if encoded[0] != 2:
        raise ValueError("not EME-PKCS1-v1_5 block type 2")
    separator = encoded.index(b"\x00", 1)
    if separator < 9:
        raise ValueError("padding too short")
    print(encoded[separator + 1:].hex())
    print(cipher.hex())


if __name__ == "__main__":
    main()
