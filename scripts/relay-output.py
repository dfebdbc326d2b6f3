#!/usr/bin/python3
"""Passes its standard input on to its standard output, and never gives up on a write.

    COMMAND 2>&1 | scripts/relay-output.py [--copy FILE]

CTest writes its results through one C++ stream: once a write fails (the disk holding the log
full for a moment, a non-blocking output whose reader is slow), the stream stays failed and
every later result of the run is dropped, though the tests run on. Behind this relay, CTest
writes into a pipe, which never fails that way; the relay keeps reading (CTest never waits on
it), holds what it could not write and tries again every second, and says how long the output
was held back and why once it gets through (what is still held 5 minutes after the command ended is
given up). A reader that went away (EPIPE) ends the writing,
not the reading, so the command still runs to its end. --copy FILE also writes everything into
FILE (best effort: a copy that fails is given up without a word on the output).
"""
import os
import select
import signal
import sys
import time

RETRY_SECONDS = 1.0
# Output still held this long after the command ended is given up (an output that stays
# unwritable); KVTA_RELAY_GIVE_UP_SECONDS sets another time.
GIVE_UP_SECONDS = float(os.environ.get("KVTA_RELAY_GIVE_UP_SECONDS", "300"))


def main():
    copy_path = None
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--copy":
        copy_path = args[1]
    elif args:
        sys.stderr.write("usage: relay-output.py [--copy FILE]\n")
        return 2
    copy = None
    if copy_path:
        try:
            copy = open(copy_path, "wb")
        except OSError:
            copy = None

    # A file-size limit fails a write (EFBIG) instead of ending the relay.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    source, target = 0, 1
    held = bytearray()
    held_since = None
    failure = ""
    reader_gone = False
    at_end = False
    ended_at = None
    while not at_end or (held and not reader_gone and time.monotonic() - ended_at < GIVE_UP_SECONDS):
        wait = RETRY_SECONDS if held else None
        if not at_end:
            ready, _, _ = select.select([source], [], [], wait)
            if ready:
                try:
                    chunk = os.read(source, 65536)
                except InterruptedError:
                    continue
                if not chunk:
                    at_end = True
                    ended_at = time.monotonic()
                else:
                    if copy:
                        try:
                            copy.write(chunk)
                            copy.flush()
                        except OSError:
                            copy = None
                    if not reader_gone:
                        held += chunk
        elif held:
            time.sleep(RETRY_SECONDS)
        while held and not reader_gone:
            try:
                written = os.write(target, held)
            except BlockingIOError:
                # The output was made non-blocking by another holder of it: wait until it drains.
                select.select([], [target], [], RETRY_SECONDS)
                continue
            except InterruptedError:
                continue
            except BrokenPipeError:
                reader_gone = True
                held.clear()
                break
            except OSError as error:
                if held_since is None:
                    held_since = time.monotonic()
                    failure = os.strerror(error.errno) if error.errno else str(error)
                break
            del held[:written]
            if held_since is not None and not held:
                note = "(relay-output: the output was held back %d s: %s)\n" % (
                    round(time.monotonic() - held_since), failure)
                held_since = None
                held += note.encode()
    return 0


if __name__ == "__main__":
    sys.exit(main())
