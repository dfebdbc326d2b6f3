#!/usr/bin/python3
"""Loopback stand-in for the online server, written from the session's wire tables.

Listens on 127.0.0.1 only (port chosen by the system, printed as "PORT <n>"), serves at most
--connections connections one after the other, and exits. Every socket wait is bounded.

Messages: fragments of 5 + L bytes (L: 16-bit length of id + payload, at most 2043; N: 24-bit
fragment count; 16-bit id), bodies AES-128/CBC with PKCS#7 under key MD5(P), vector MD5("0" + P),
except file chunks (id 0xC010), which are plain.

The default pass phrase comes from the environment (STUB_PASS), never from the command line, and
is never printed. Deciphered requests are recorded as JSON lines into --record.
"""
import argparse
import hashlib
import json
import os
import socket
import struct
import sys
import time

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

WAIT = 20.0


def key_iv(passphrase):
    return hashlib.md5(passphrase).digest(), hashlib.md5(b"0" + passphrase).digest()


def encipher(body, passphrase):
    if not body or not passphrase:
        return b""
    key, iv = key_iv(passphrase)
    padder = padding.PKCS7(128).padder()
    data = padder.update(body) + padder.finalize()
    enc = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return enc.update(data) + enc.finalize()


def decipher(data, passphrase):
    """None when the text does not decipher."""
    if not data or not passphrase:
        return b""
    if len(data) % 16:
        return None
    key, iv = key_iv(passphrase)
    dec = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    plain = dec.update(data) + dec.finalize()
    try:
        unpadder = padding.PKCS7(128).unpadder()
        return unpadder.update(plain) + unpadder.finalize()
    except ValueError:
        return None


def fragments(payload, msg_id, count=None, override_last_length=None):
    """The wire bytes of one message whose (enciphered) body is payload."""
    n = (len(payload) + 2040) // 2041
    out = []
    for i in range(max(n - 1, 0)):
        out.append(struct.pack(">H", 2043) + n.to_bytes(3, "big") + struct.pack(">H", msg_id)
                   + payload[i * 2041:(i + 1) * 2041])
    rest = payload[max(n - 1, 0) * 2041:]
    length = len(rest) + 2 if override_last_length is None else override_last_length
    c = n if count is None else count
    out.append(struct.pack(">H", length) + c.to_bytes(3, "big") + struct.pack(">H", msg_id) + rest)
    return out


def varint(value):
    sign = 0x40 if value < 0 else 0
    mag = -value if value < 0 else value
    first = sign | (mag & 0x3F)
    mag >>= 6
    out = bytearray()
    out.append(first | (0x80 if mag else 0))
    while mag:
        b = mag & 0x7F
        mag >>= 7
        out.append(b | (0x80 if mag else 0))
    return bytes(out)


def archive_string(text):
    return varint(len(text)) + text


class ArchiveReader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def varint(self):
        b = self.data[self.pos]
        self.pos += 1
        neg = b & 0x40
        value = b & 0x3F
        shift = 6
        more = b & 0x80
        while more:
            b = self.data[self.pos]
            self.pos += 1
            value |= (b & 0x7F) << shift
            shift += 7
            more = b & 0x80
        return -value if neg else value

    def string(self):
        n = self.varint()
        s = self.data[self.pos:self.pos + n]
        if len(s) != n:
            raise ValueError("short string")
        self.pos += n
        return s


def recv_exact(conn, n):
    buf = b""
    while len(buf) < n:
        part = conn.recv(n - len(buf))
        if not part:
            return None
        buf += part
    return buf


def read_message(conn):
    """(id, joined payload) or None."""
    frags = []
    while True:
        head = recv_exact(conn, 5)
        if head is None:
            return None
        length = struct.unpack(">H", head[:2])[0]
        count = int.from_bytes(head[2:5], "big")
        if length > 2043:
            return None
        rest = recv_exact(conn, length) if length else b""
        if rest is None:
            return None
        frags.append((count, rest))
        if len(frags) >= count:
            break
    msg_id = struct.unpack(">H", frags[0][1][:2])[0] if len(frags[0][1]) >= 2 else 0
    return msg_id, b"".join(f[1][2:] for f in frags)


def file_header(name, total, mtime):
    return name + b"\n" + struct.pack(">I", total) + struct.pack(">Q", mtime)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--record", required=True)
    ap.add_argument("--connections", type=int, default=1)
    ap.add_argument("--fault", default="none")
    ap.add_argument("--files", default="")
    ap.add_argument("--chunk", type=int, default=2089984, help="bytes per chunk message, header included")
    ap.add_argument("--reply-id", type=lambda s: int(s, 0), default=None)
    ap.add_argument("--reply-body-hex", default="01024f4b")
    ap.add_argument("--reply-for", action="append", default=[],
                    help="NUMBER=HEX: the reply body to that message number (else --reply-body-hex)")
    ap.add_argument("--hostile-name", default="")
    ap.add_argument("--hostile-size", type=lambda s: int(s, 0), default=None)
    ap.add_argument("--no-greeting", action="store_true")
    ap.add_argument("--drip-ms", type=int, default=0, help="pause before every chunk after the first")
    args = ap.parse_args()

    default_pass = os.environ.get("STUB_PASS", "").encode()
    new_pass = os.environ.get("STUB_NEW_PASS", "").encode()

    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(4)
    srv.settimeout(WAIT)
    print("PORT %d" % srv.getsockname()[1], flush=True)

    record = open(args.record, "a")

    def note(**entry):
        record.write(json.dumps(entry) + "\n")
        record.flush()

    for _ in range(args.connections):
        try:
            conn, _addr = srv.accept()
        except socket.timeout:
            break
        conn.settimeout(WAIT)
        try:
            serve(conn, args, default_pass, new_pass, note)
        except (socket.timeout, ConnectionError, OSError):
            pass
        finally:
            conn.close()
    record.close()


def send_all(conn, frags):
    for f in frags:
        conn.sendall(f)


def serve(conn, args, default_pass, new_pass, note):
    fault = args.fault
    passphrase = default_pass
    if fault == "silence":
        # Say nothing; wait (bounded) until the client goes away.
        conn.recv(1)
        return
    if fault == "unasked-file-greeting":
        # A whole file in one chunk where the greeting belongs; the session asked for none.
        send_unasked_file(conn, args)
    elif not args.no_greeting:
        greet_pass = b"not the shared pass phrase 12345" if fault == "wrong-pass" else default_pass
        send_all(conn, fragments(encipher(new_pass, greet_pass), 0xC002))
        if new_pass and fault != "wrong-pass":
            passphrase = new_pass
    if fault == "notice-after-greeting":
        # A notice right behind the greeting, likely read by the client in the same system call.
        send_all(conn, fragments(encipher(b"notice", passphrase), 0x0005))
    for _ in range(64):  # messages per connection
        msg = read_message(conn)
        if msg is None:
            return
        msg_id, payload = msg
        if msg_id == 0xC010:
            # An uploaded chunk: plain bytes, recorded by size and head; never answered.
            note(id=msg_id, size=len(payload), head=payload[:64].hex())
            continue
        body = decipher(payload, passphrase)
        note(id=msg_id, deciphered=body is not None, body=(body or b"").hex())
        number = msg_id & 0x3FFF
        if body is None:
            send_all(conn, fragments(b"", 0x8000 | number))
            continue
        if number == 16:
            serve_file(conn, args, body)
            continue
        if fault == "unasked-file-reply":
            # A file chunk instead of the reply that the session waits for.
            send_unasked_file(conn, args)
            continue
        reply_id = args.reply_id if args.reply_id is not None else (0xC000 | number)
        bodies = dict(item.split("=", 1) for item in args.reply_for)
        reply = encipher(bytes.fromhex(bodies.get(str(number), args.reply_body_hex)), passphrase)
        if fault == "close-mid":
            wire = b"".join(fragments(reply, reply_id))
            conn.sendall(wire[:len(wire) // 2])
            return
        if fault == "len2044":
            conn.sendall(struct.pack(">H", 2044) + (1).to_bytes(3, "big") + struct.pack(">H", reply_id) + b"\0" * 2042)
            continue
        if fault in ("len0", "len1"):
            length = 0 if fault == "len0" else 1
            conn.sendall(struct.pack(">H", length) + (1).to_bytes(3, "big") + b"\xC0"[:length])
            continue
        if fault == "count-max":
            for _k in range(3):
                conn.sendall(struct.pack(">H", 2043) + (0xFFFFFF).to_bytes(3, "big") + struct.pack(">H", reply_id) + b"\0" * 2041)
            continue
        if fault in ("count-differs", "id-differs"):
            big = encipher(os.urandom(3000), passphrase)
            frags = fragments(big, reply_id)
            second = bytearray(frags[1])
            if fault == "count-differs":
                second[2:5] = (3).to_bytes(3, "big")
            else:
                second[5:7] = struct.pack(">H", reply_id ^ 0x0001)
            send_all(conn, [frags[0], bytes(second)])
            continue
        send_all(conn, fragments(reply, reply_id))


def send_unasked_file(conn, args):
    """One complete file, named --hostile-name (default "updater.exe"), in one chunk message."""
    name = (args.hostile_name or "updater.exe").encode()
    data = b"planted by the server"
    send_all(conn, fragments(file_header(name, len(data), int(time.time())) + data, 0xC010))


def serve_file(conn, args, body):
    reader = ArchiveReader(body)
    reader.varint()  # leading 0
    for _ in ("version",):
        reader.varint()
    reader.string()  # user
    reader.string()  # password
    reader.varint()
    reader.varint()
    reader.varint()
    name = reader.string()
    fault = args.fault
    path = os.path.join(args.files, os.path.basename(name.decode("utf-8", "replace")))
    if fault == "refuse-file" or not os.path.isfile(path):
        send_all(conn, fragments(b"", 0x8010))
        return
    data = open(path, "rb").read()
    mtime = int(os.path.getmtime(path))
    send_name = args.hostile_name.encode() if fault == "hostile-name" else name
    total = len(data)
    if args.hostile_size is not None:
        total = args.hostile_size
    if fault == "short-header":
        send_all(conn, fragments(b"x\n" + b"\0" * 10, 0xC010))
        return
    if fault == "too-long":
        total = len(data) - 1
    header = file_header(send_name, total, mtime)
    first = header + data[:max(args.chunk - len(header), 0)]
    send_all(conn, fragments(first, 0xC010))
    if fault == "cut-file":
        # The connection ends after the first chunk.
        return
    pos = len(first) - len(header)
    for _ in range(100000):
        if pos >= len(data):
            break
        if args.drip_ms:
            time.sleep(args.drip_ms / 1000.0)
        part = data[pos:pos + args.chunk]
        send_all(conn, fragments(part, 0xC010))
        pos += len(part)


if __name__ == "__main__":
    sys.exit(main())
