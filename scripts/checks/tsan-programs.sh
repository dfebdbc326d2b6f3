#!/usr/bin/env bash
# Every test program with threaded tests runs again under ThreadSanitizer: each test folder whose
# name ends in _threads (tests/column/threads, tests/wall/ops_threads), and each other folder
# (window-test folders aside) whose tests start workers of their own (std::thread, std::jthread,
# std::async, a ThreadPool of their own or the program's, tasks submitted to a pool), has its program in the TSan
# stage's build list and its label in the stage's label pattern, both as ./test sets them.
#
#   scripts/checks/tsan-programs.sh [ROOT]     (default: this checkout)
#
# Exits 1 naming every folder whose program is missing.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

# The stage's lists, evaluated as ./test evaluates them (from the build list to the pattern of
# the further programs).
lists=$(sed -n '/^tsan_targets=(/,/^tsan_labels="\${tsan_labels/p' test)
if [[ -z $lists ]]; then
  echo "tsan-programs: no ThreadSanitizer lists found in ./test"
  exit 2
fi
targets=$(bash -c "$lists"$'\n''printf "%s\n" "${tsan_targets[@]}"')
labels=$(bash -c "$lists"$'\n''printf "%s" "$tsan_labels"')

TARGETS="$targets" LABELS="$labels" exec python3 - <<'PY'
import os, re, sys

targets = set(os.environ["TARGETS"].split())
labels = re.compile(os.environ["LABELS"])
skip = ("data", "support", "support_cgal", "app/program_link", "ui/taborder_debug")
# Threads of the test's own, and the worker pool's entry points: a pool made (on the stack, with
# new or make_unique/make_shared) or reached as the program's pool, tasks submitted to it.
starts_threads = re.compile(
    r"std::(thread|jthread)\b(?!::)|std::async\s*\("
    r"|\bThreadPool\s+\w+\s*[({]|\bnew\s+ThreadPool\b|make_(unique|shared)<\s*(zel::)?ThreadPool\s*>"
    r"|\bThreadPool::getSingleton(Ptr)?\s*\(|\bsubmit(Task\w*|Many)?\s*\(")
missing = []
for folder, dirs, files in os.walk("tests"):
    rel = os.path.relpath(folder, "tests")
    if rel == "." or any(rel == s or rel.startswith(s + "/") for s in skip):
        continue
    sources = [f for f in files if f.endswith(".cpp")]
    # Programs are named after the folder's path (tests/column/threads -> test_column_threads),
    # and so are the window-test and threaded folders recognised.
    name = rel.replace(os.sep, "_")
    if not sources or name.endswith("_gui"):
        continue
    threaded = name.endswith("_threads")
    if not threaded:
        for f in sources:
            with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as text:
                if starts_threads.search(text.read()):
                    threaded = True
                    break
    if not threaded:
        continue
    if f"test_{name}" not in targets:
        missing.append(f"tests/{rel}: test_{name} is not in the ThreadSanitizer build list of ./test")
    if not labels.match(name):
        missing.append(f"tests/{rel}: label {name} is not in the ThreadSanitizer label pattern of ./test")
for line in missing:
    print(line)
sys.exit(1 if missing else 0)
PY
