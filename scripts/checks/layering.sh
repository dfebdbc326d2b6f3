#!/usr/bin/env bash
# The folders of src/ form layers, low to high. A file may include its own folder, a folder of a
# lower layer, or another folder of its own layer; never a folder of a higher layer. Two folders
# of one layer may include each other only in the members' layer and in the top layer; elsewhere
# the folders of a layer include one another one way only. A lower layer reaches a higher one
# through interfaces, callbacks and registries filled at start-up.
#
#   scripts/checks/layering.sh [SRC_DIR]     (default: src/ of this checkout)
#
# Exits 1 naming every offending include: file, line, and both layers.
set -uo pipefail
cd "$(dirname "$0")/../.."
src=${1:-src}

# The layers, low to high, one line each. A "*" before a layer lets its folders include each other.
layers='
foundation
runtime
geometry
render
model
catalogue
recognition
rebar
layout
dxf
floor
* slab wall wallpart beam column stair
building
drawing statistics export exchange varkon reverse gfc lifting production online
* command commands ui dialogs app
'

LAYERS="$layers" exec python3 - "$src" <<'PY'
import os, re, sys

src = sys.argv[1]
if not os.path.isdir(src):
    print(f"layering: no folder {src}")
    sys.exit(2)

level, name, mutual = {}, {}, set()
for i, line in enumerate(l for l in os.environ["LAYERS"].splitlines() if l.strip()):
    words = line.split()
    if words[0] == "*":
        mutual.add(i)
        words = words[1:]
    for w in words:
        level[w] = i
        name[i] = " ".join(words)

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
failures = []
edges = {}  # (from folder, to folder) -> first "file:line" of a same-layer include

for folder in sorted(os.listdir(src)):
    if os.path.isdir(os.path.join(src, folder)) and folder not in level:
        failures.append(f"src/{folder}/ has no layer: add it to the table in scripts/checks/layering.sh")

for dirpath, _, files in os.walk(src):
    for f in sorted(files):
        if not f.endswith((".h", ".hpp", ".cpp", ".inl")):
            continue
        path = os.path.join(dirpath, f)
        rel = os.path.relpath(path, src)
        own = rel.split(os.sep)[0]
        if own not in level:
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            for n, line in enumerate(text, 1):
                m = include.match(line)
                if not m:
                    continue
                target = m.group(1)
                if os.path.exists(os.path.join(src, target)):
                    other = os.path.normpath(target).split(os.sep)[0]
                elif os.path.exists(os.path.join(dirpath, target)):
                    other = os.path.relpath(os.path.normpath(os.path.join(dirpath, target)), src).split(os.sep)[0]
                else:
                    continue  # a platform or generated header
                if other == own or other not in level:
                    continue
                where = f"src/{rel}:{n}"
                if level[other] > level[own]:
                    failures.append(f"{where}: includes \"{target}\": layer [{name[level[own]]}] "
                                    f"includes the higher layer [{name[level[other]]}]")
                elif level[other] == level[own] and level[own] not in mutual:
                    edges.setdefault((own, other), where)

for (a, b), where in sorted(edges.items()):
    if a < b and (b, a) in edges:
        failures.append(f"{where} and {edges[(b, a)]}: src/{a}/ and src/{b}/ include each other "
                        f"inside layer [{name[level[a]]}]")

if failures:
    print(f"layering: {len(failures)} include(s) against the layer order:")
    for line in failures:
        print("  " + line)
    sys.exit(1)
print("layering: every include of src/ runs down the layers")
PY
