#!/usr/bin/python3
"""Runs a reader script's main(path) on each of several files in one interpreter, so that the
script and the libraries it imports (ezdxf, openpyxl) load once for all of them. Each call sees
the arguments it would see run alone (sys.argv = [script, path]) and prints to its own buffer.

Prints, for each file in turn, a line "file <exit status> <byte count>" and then that many bytes:
what main printed, in UTF-8. The status is main's return value when it is a whole number, else 0;
a main that calls sys.exit gives that status (a message goes to standard error, status 1), one
that raises prints its traceback to standard error and gives 1, as the script run alone does.
Run: /usr/bin/python3 tests/support/run_each.py SCRIPT FILE...
"""
import contextlib
import importlib.util
import io
import sys
import traceback


def load(script):
    spec = importlib.util.spec_from_file_location("reader", script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run(reader, script, path):
    sys.argv = [script, path]
    text = io.StringIO()
    status = 0
    with contextlib.redirect_stdout(text):
        try:
            result = reader.main(path)
            if isinstance(result, int) and not isinstance(result, bool):
                status = result
        except SystemExit as e:
            if e.code is None:
                status = 0
            elif isinstance(e.code, int):
                status = e.code
            else:
                print(e.code, file=sys.stderr)
                status = 1
        except Exception:
            traceback.print_exc()
            status = 1
    return status, text.getvalue().encode("utf-8", "surrogateescape")


def main(script, files):
    reader = load(script)
    out = sys.stdout.buffer
    for path in files:
        status, data = run(reader, script, path)
        out.write(b"file %d %d\n" % (status, len(data)))
        out.write(data)
        out.flush()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
