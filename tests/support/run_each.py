#!/usr/bin/python3
"""Runs a reader script's main(path) on each of several files in one interpreter, so that the
script and the libraries it imports (ezdxf, openpyxl) load once for all of them. Each call sees
the arguments it would see run alone (sys.argv = [script, path]) and prints to its own buffer.
Several files are read at once by processes forked from the one that loaded the script (up to
four, no more than the cores this process may run on), the answers still in the files' order.

Prints, for each file in turn, a line "file <exit status> <byte count>" and then that many bytes:
what main printed, in UTF-8. The status is main's return value when it is a whole number, else 0;
a main that calls sys.exit gives that status (a message goes to standard error, status 1), one
that raises prints its traceback to standard error and gives 1, as the script run alone does.
Run: /usr/bin/python3 tests/support/run_each.py SCRIPT FILE...
"""
import contextlib
import importlib.util
import io
import multiprocessing
import os
import sys
import traceback

MOST_WORKERS = 4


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


# The loaded script and its path, which the forked workers inherit.
loaded = None


def run_loaded(path):
    return run(loaded[0], loaded[1], path)


def answers(script, files):
    """(status, bytes) of each file, in the files' order, as each is done."""
    global loaded
    loaded = (load(script), script)
    workers = min(len(files), MOST_WORKERS, len(os.sched_getaffinity(0)))
    if workers <= 1:
        for path in files:
            yield run_loaded(path)
        return
    # Forked, the workers start with the script and its libraries loaded. Whatever a worker
    # prints outside a call goes where this process's output would, so it flushes nothing here.
    sys.stdout.flush()
    sys.stderr.flush()
    with multiprocessing.get_context("fork").Pool(workers) as pool:
        yield from pool.imap(run_loaded, files, chunksize=1)


def main(script, files):
    out = sys.stdout.buffer
    for status, data in answers(script, files):
        out.write(b"file %d %d\n" % (status, len(data)))
        out.write(data)
        out.flush()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
