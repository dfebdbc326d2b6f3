#!/usr/bin/python3
"""Serves the workbook read-backs of one test process from one interpreter: openpyxl and Pillow
load once, instead of once a book.

Each request is one line on standard input, "dump PATH" (tests/data/xl/dump_xlsx.py) or
"check PATH" (tests/support/check_workbook.py); each answer is a line "STATUS LENGTH" followed
by LENGTH bytes, which are what the script run on its own prints to standard output, and STATUS
its exit code. Ends at the end of its input.
Run: /usr/bin/python3 tests/support/workbook_reader.py DATA_DIR
"""
import contextlib
import io
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(sys.argv[1], "xl"))

import check_workbook  # noqa: E402
import dump_xlsx  # noqa: E402


def dump(path):
    out = io.StringIO()
    try:
        with contextlib.redirect_stdout(out):
            dump_xlsx.main(path)
    except Exception:  # the script on its own dies with the traceback on standard error
        traceback.print_exc(file=sys.stderr)
        return 1, out.getvalue()
    return 0, out.getvalue()


def check(path):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        try:
            found = check_workbook.check(path)
        except Exception as e:  # a book no reader opens is the first fault
            found = ["unreadable: %s" % e]
        print("\n".join(found) if found else "ok")
    return (1 if found else 0), out.getvalue()


def main():
    commands = {"dump": dump, "check": check}
    # Paths as the command line would give them (bytes that are no UTF-8 kept as they are).
    stdin = io.TextIOWrapper(sys.stdin.buffer, encoding="utf-8", errors="surrogateescape", newline="\n")
    for line in stdin:
        line = line.rstrip("\n")
        command, _, path = line.partition(" ")
        if command in commands:
            status, text = commands[command](path)
        else:
            status, text = 2, "unknown request: %s\n" % line
        data = text.encode("utf-8", "surrogateescape")
        sys.stdout.buffer.write(b"%d %d\n" % (status, len(data)))
        sys.stdout.buffer.write(data)
        sys.stdout.buffer.flush()


if __name__ == "__main__":
    main()
