#!/usr/bin/env bash
# Compiles every translation unit of the fuzz build with clang++ (-fsyntax-only): the library and
# the platform layers the fuzz targets link, the program's own files, and fuzz/fuzz_*.cpp, with
# the fuzz build's own include paths, definitions and unity batches. A break that only clang sees
# shows in the everyday test run instead of on the next ./fuzz.
#   scripts/clang-check.sh        run from anywhere; KVTA_JOBS compilations at a time (default:
#                                 one per processor)
# Without clang++ it says so and exits 0. The compilations go through the compiler cache, which
# keeps the result of a syntax check, so a run over unchanged sources costs little more than the
# configure step. Only errors are reported; the fuzz build's warning flags are GCC's.
set -uo pipefail
here=${BASH_SOURCE[0]}
[[ $here == */* ]] && here=${here%/*} || here=.
cd "$here/.." || exit 1
root=$(pwd)

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "clang-check: skipped, clang++ is not installed"
  exit 0
fi

source scripts/ccache-env.sh
export CCACHE_DEPEND=1
jobs=${KVTA_JOBS:-$(nproc)}
dir=build/clang-check
mkdir -p "$dir"

# The fuzz build's configuration, configured only: its compile commands and unity batches.
if ! CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=CI -DKVTA_BUILD_TESTS=OFF \
     -DKVTA_BUILD_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log"
  echo "clang-check: FAILED, the clang configuration did not configure"
  exit 1
fi

# One line a translation unit: its source, a tab, and the shell command that checks it.
# The precompiled headers are never built here: their -include-pch goes and the header is
# included as text instead; the commands that would build them are left out.
list="$dir/clang-check.commands"
mkdir -p "$root/$dir/deps"
python3 - "$dir/compile_commands.json" "$list" "$root/$dir/deps" <<'PY' || { echo "clang-check: FAILED, no compile commands"; exit 1; }
import json, os, re, shlex, shutil, sys

entries = json.load(open(sys.argv[1]))
launcher = ["ccache"] if shutil.which("ccache") else []
unity_include = re.compile(r'^#include "(/[^"]*)"$', re.M)


def relative_unity(path):
    """A copy of a unity batch naming its sources relative to itself (CMake writes absolute
    paths), so the compiler cache finds the batch of another checkout under the same key."""
    text = open(path).read()
    here = os.path.dirname(path)
    copy = path[: -len(".cxx")] + ".relative.cxx"
    text = unity_include.sub(lambda m: '#include "%s"' % os.path.relpath(m.group(1), here), text)
    old = open(copy).read() if os.path.exists(copy) else None
    if old != text:
        with open(copy, "w") as f:
            f.write(text)
    return copy


with open(sys.argv[2], "wb") as out:
    for n, e in enumerate(entries):
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        if "-emit-pch" in args:
            continue
        where = e["directory"]
        source = e["file"]
        checked = source
        if "/Unity/unity_" in source and source.endswith(".cxx"):
            checked = relative_unity(os.path.join(where, source))
        kept = []
        i = 0
        while i < len(args):
            a = args[i]
            if a == "-Xclang" and i + 3 < len(args) and args[i + 1] == "-include-pch":
                i += 4  # -Xclang -include-pch -Xclang FILE
                continue
            if a == "-Xclang" and i + 3 < len(args) and args[i + 1] == "-include" \
                    and os.path.isabs(args[i + 3]):
                # The precompiled header's text, named from the build folder: the cache does not
                # see a path in -Xclang's arguments and would key on this checkout's folder.
                kept += args[i : i + 3] + [os.path.relpath(args[i + 3], where)]
                i += 4
                continue
            if a in ("-Winvalid-pch", "-fpch-instantiate-templates"):
                i += 1
                continue
            kept.append(a if a != source or checked == source else os.path.relpath(checked, where))
            i += 1
        # The dependency list lets the cache take a miss without preprocessing the unit again.
        deps = ["-MD", "-MF", f"{sys.argv[3]}/{n}.d"] if launcher else []
        command = launcher + kept[:1] + ["-fsyntax-only", "-w"] + deps + kept[1:]
        line = "cd " + shlex.quote(e["directory"]) + " && " + shlex.join(command)
        out.write((e["file"] + "\t" + line + "\n").encode())
PY

total=$(wc -l <"$list")
failed="$dir/clang-check.failed"
: >"$failed"
export failed
# Each unit: its own log; a failed unit's log is printed and its source noted.
check_unit() {
  local source=${1%%$'\t'*} command=${1#*$'\t'} log
  log=$(mktemp)
  if ! bash -c "$command" >"$log" 2>&1; then
    cat "$log"
    echo "$source" >>"$failed"
  fi
  rm -f "$log"
}
export -f check_unit

start=$(date +%s)
xargs -d '\n' -n 1 -P "$jobs" bash -c 'check_unit "$1"' _ <"$list"
seconds=$(( $(date +%s) - start ))

bad=$(wc -l <"$failed")
if [[ $bad -ne 0 ]]; then
  echo "clang-check: FAILED, $bad of $total translation units do not compile with clang++:"
  sed 's/^/  /' "$failed"
  exit 1
fi
echo "clang-check: $total translation units of the fuzz build compile with clang++ ($seconds s)"
