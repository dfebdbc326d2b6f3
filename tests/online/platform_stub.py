#!/usr/bin/python3
"""Loopback stand-in for the production platform on http.server.

Listens on 127.0.0.1 only (port printed as "PORT <n>"), records every request (method, path,
query, headers, body) as a JSON line into --record, and answers by path. Exits after --requests
requests or when no request came for 20 s.

The platform's own paths: getList answers with the projects of --projects (a JSON array, default
one project), addSpus with {"code": 0}; --fail-spus K answers the K-th addSpus post (1-based) and
every later one with --fail-status (default 500).
"""
import argparse
import json
import os
import select
import socket
import sys
import time
from http.server import BaseHTTPRequestHandler, HTTPServer
from urllib.parse import urlsplit

ANSWERS = {
    "/nested": {"code": 0, "data": [{"code": "A1", "id": 7, "name": "楼板"}, {"code": "B2", "id": 8}],
                "n": {"m": "x", "k": {"deep": "y"}}},
    "/big": {"big": 12345678901234, "neg": -9876543210, "u": 18446744073709551615, "small": 5},
    "/scalars": {"list": [1, "two", 3], "grid": [[1, 2], [3]]},
    "/skipped": {"r": 1.5, "t": True, "f": False, "z": None, "s": "kept"},
    "/empty-array": {"only": []},
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--record", required=True)
    ap.add_argument("--requests", type=int, default=1)
    ap.add_argument("--projects", default='[{"code": "P-001", "name": "示范项目", "id": "prj-77"}]')
    ap.add_argument("--fail-spus", type=int, default=0)
    ap.add_argument("--fail-status", type=int, default=500)
    ap.add_argument("--refuse-code", type=int, default=0,
                    help="answer getList and addSpus with HTTP 200 and this result code")
    ap.add_argument("--redirect-to", default="", help="where /redirect-away sends the client")
    ap.add_argument("--hold", default="",
                    help="getList and addSpus answer only once this file exists; a client that "
                         "closes the connection meanwhile is recorded as method GONE")
    args = ap.parse_args()
    projects = json.loads(args.projects)
    spus_posts = [0]
    record = open(args.record, "a")

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):  # bodies may carry tickets: nothing is logged
            pass

        def answer(self, status, body, ctype="application/json", extra=None):
            data = body.encode() if isinstance(body, str) else body
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(data)))
            for k, v in (extra or {}).items():
                self.send_header(k, v)
            self.end_headers()
            self.wfile.write(data)

        def held(self, path):
            """Waits for the --hold file; False when the client went away first."""
            while not os.path.exists(args.hold):
                readable, _, _ = select.select([self.connection], [], [], 0.05)
                if readable and not self.connection.recv(1, socket.MSG_PEEK):
                    record.write(json.dumps({"method": "GONE", "path": path}) + "\n")
                    record.flush()
                    self.close_connection = True
                    return False
            return True

        def do_GET(self):
            parts = urlsplit(self.path)
            record.write(json.dumps({"method": "GET", "path": parts.path, "query": parts.query,
                                     "headers": {k.lower(): v for k, v in self.headers.items()},
                                     "body": ""}) + "\n")
            record.flush()
            if parts.path in ANSWERS:
                self.answer(200, json.dumps(ANSWERS[parts.path], ensure_ascii=False))
            else:
                self.answer(404, json.dumps({"code": 404}))

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            body = self.rfile.read(min(length, 1 << 24)) if length else b""
            parts = urlsplit(self.path)
            record.write(json.dumps({"method": "POST", "path": parts.path, "query": parts.query,
                                     "headers": {k.lower(): v for k, v in self.headers.items()},
                                     "body": body.decode("utf-8", "replace")}) + "\n")
            record.flush()
            path = parts.path
            if args.hold and path.startswith("/request/pro/Project/") and not self.held(path):
                return
            if args.refuse_code and path.startswith("/request/pro/Project/"):
                self.answer(200, json.dumps({"code": args.refuse_code, "msg": "拒绝"}, ensure_ascii=False))
            elif path == "/request/pro/Project/getList/":
                self.answer(200, json.dumps({"code": 0, "data": projects}, ensure_ascii=False))
            elif path == "/request/pro/Project/addSpus/":
                spus_posts[0] += 1
                if args.fail_spus and spus_posts[0] >= args.fail_spus:
                    self.answer(args.fail_status, json.dumps({"code": args.fail_status, "msg": "refused"}))
                else:
                    self.answer(200, json.dumps({"code": 0, "msg": "ok"}))
            elif path in ANSWERS:
                self.answer(200, json.dumps(ANSWERS[path], ensure_ascii=False))
            elif path == "/notjson":
                self.answer(200, "<html>not json</html>", "text/html")
            elif path == "/error500":
                self.answer(500, json.dumps({"code": 500, "msg": "服务器错误"}, ensure_ascii=False))
            elif path == "/redirect":
                self.answer(307, "", extra={"Location": "/nested"})
            elif path == "/redirect-away":
                self.answer(307, "", extra={"Location": args.redirect_to})
            elif path == "/redirect-same":
                self.answer(302, "", extra={"Location": "/nested"})
            elif path == "/drip":
                # Two bytes every 1.5 s: never stalled by the low-speed rule, never finished (bounded).
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", "1000")
                self.end_headers()
                for _ in range(40):
                    try:
                        self.wfile.write(b"  ")
                        self.wfile.flush()
                    except OSError:
                        break
                    time.sleep(1.5)
            elif path == "/redirect-loop":
                self.answer(307, "", extra={"Location": "/redirect-loop"})
            elif path == "/stall":
                # Headers and part of the body, then silence (bounded).
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", "100")
                self.end_headers()
                self.wfile.write(b'{"a":')
                self.wfile.flush()
                time.sleep(8)
            elif path == "/delay":
                time.sleep(0.3)
                self.answer(200, json.dumps({"late": "yes"}))
            elif path == "/echo":
                self.answer(200, body, "application/json")
            else:
                self.answer(404, json.dumps({"code": 404}))

    server = HTTPServer(("127.0.0.1", 0), Handler)
    server.timeout = 20
    print("PORT %d" % server.server_address[1], flush=True)
    for _ in range(args.requests):
        before = time.monotonic()
        server.handle_request()
        if time.monotonic() - before >= server.timeout:
            break
    server.server_close()
    record.close()


if __name__ == "__main__":
    sys.exit(main())
