#!/usr/bin/python3
"""Serves the python3 runs of one test process from one interpreter: a reader script (ezdxf,
openpyxl, python-docx and the like) that tests run on file after file imports its libraries
once, at the first run, instead of once a run.

Each request is a run as a command line would give it: the folder it runs in, its environment
and the arguments after python3 (a script and its arguments, or -c, the code and its
arguments). Each run executes the script afresh as __main__ (sys.argv, sys.path[0], the folder
and os.environ as a run of its own has them, the given standard input) and answers with what it
printed to its standard output and its exit status: sys.exit's status (a message goes to
standard error, status 1), 1 with the traceback on standard error when it raises, else 0.
Modules that the run imported from outside the Python installation (the test's own helpers)
are forgotten after it, and sys.path, os.environ and the folder are put back; what a run
changes inside a library module stays for the runs after it (the readers served change nothing
there).

Request: a line "N", then N fields, each a line "LENGTH" and LENGTH bytes: the folder, the
standard input, the number of environment entries E, E entries "NAME=VALUE", then the arguments. Answer: a line
"STATUS LENGTH" and LENGTH bytes of output. Ends at the end of its input.
Run: /usr/bin/python3 tests/support/reader_server.py
"""
import io
import os
import runpy
import sys
import traceback

# Where the libraries live: the modules loaded from there stay loaded between runs.
KEPT_PREFIXES = tuple(
    os.path.realpath(p) + os.sep
    for p in {sys.base_prefix, sys.prefix, "/usr/lib/python3", "/usr/local/lib", "/usr/share"}
)


def field(stream):
    line = stream.readline()
    if not line.endswith(b"\n"):
        return None
    size = int(line)
    data = stream.read(size)
    if len(data) != size:
        return None
    return data


def request(stream):
    """The fields of a request (the standard input as bytes, the others as text); None at the end."""
    count = field(stream)
    if count is None:
        return None
    fields = []
    for i in range(int(count)):
        f = field(stream)
        if f is None:
            return None
        fields.append(f if i == 1 else os.fsdecode(f))
    return fields


def kept(module):
    path = getattr(module, "__file__", None)
    if not path:
        return True  # built in, or a namespace the libraries made
    return os.path.realpath(path).startswith(KEPT_PREFIXES)


def run(folder, given, environment, args):
    """(status, bytes printed) of python3 ARGS run in folder with the environment, given on its
    standard input."""
    modules = set(sys.modules)
    path = list(sys.path)
    previous_env = dict(os.environ)
    argv, stdin, stdout = sys.argv, sys.stdin, sys.stdout
    text = io.TextIOWrapper(io.BytesIO(), encoding="utf-8", errors="strict", newline="\n", write_through=True)
    status = 0
    try:
        os.chdir(folder)
        os.environ.clear()
        os.environ.update(environment)
        sys.stdin = io.TextIOWrapper(io.BytesIO(given), encoding="utf-8", newline="\n")
        sys.stdout = text
        if args[0] == "-c":
            sys.argv = ["-c"] + args[2:]
            sys.path[0] = ""
            code = compile(args[1], "<string>", "exec")
            exec(code, {"__name__": "__main__", "__builtins__": __builtins__})
        else:
            sys.argv = list(args)
            sys.path[0] = os.path.dirname(os.path.realpath(args[0]))
            runpy.run_path(args[0], run_name="__main__")
    except SystemExit as e:
        if e.code is None:
            status = 0
        elif isinstance(e.code, int):
            status = e.code & 0xFF
        else:
            print(e.code, file=sys.stderr)
            status = 1
    except BaseException:
        traceback.print_exc()
        status = 1
    finally:
        try:
            text.flush()
        except Exception:
            pass
        data = text.buffer.getvalue()
        sys.argv, sys.stdin, sys.stdout = argv, stdin, stdout
        sys.stderr.flush()
        sys.path[:] = path
        os.environ.clear()
        os.environ.update(previous_env)
        for name in set(sys.modules) - modules:
            if not kept(sys.modules[name]):
                del sys.modules[name]
    return status, data


def main():
    # The requests and answers go through copies of the standard input and output; these then
    # read nothing and write to the standard error, so that nothing a run writes outside its
    # printing (through the file descriptor, by a program it starts) comes between the answers.
    requests = os.fdopen(os.dup(0), "rb")
    answers = os.fdopen(os.dup(1), "wb")
    sys.stdout.flush()
    empty = os.open(os.devnull, os.O_RDONLY)
    os.dup2(empty, 0)
    os.close(empty)
    os.dup2(2, 1)
    home = os.getcwd()
    while True:
        fields = request(requests)
        if fields is None:
            return
        count = int(fields[2])
        environment = dict(e.partition("=")[::2] for e in fields[3 : 3 + count])
        args = fields[3 + count :]
        if args:
            status, data = run(fields[0], fields[1], environment, args)
        else:
            status, data = 2, b""
        os.chdir(home)
        answers.write(b"%d %d\n" % (status, len(data)))
        answers.write(data)
        answers.flush()


if __name__ == "__main__":
    main()
