#!/usr/bin/env bash
# Plants small source trees and runs the layering check on them: includes that run down or stay
# inside a layer pass; an include of a higher layer, two folders of one plain layer that include
# each other, and a folder without a layer fail, each named with its file, line and layers.
set -uo pipefail
check="$(dirname "$0")/../../scripts/checks/layering.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

plant() {  # plant FILE TEXT: writes TEXT into $work/src/FILE
  mkdir -p "$(dirname "$work/src/$1")"
  printf '%s\n' "$2" > "$work/src/$1"
}
expect() {  # expect pass|fail NAME [TEXT that the output must hold]
  local want=$1 name=$2 text=${3:-} out rc
  out=$(bash "$check" "$work/src" 2>&1); rc=$?
  if [[ $want == pass && $rc -ne 0 ]] || [[ $want == fail && $rc -ne 1 ]]; then
    echo "FAIL $name: expected $want, exit $rc"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [[ -n $text && $out != *"$text"* ]]; then
    echo "FAIL $name: output lacks: $text"; echo "$out"; failures=$((failures + 1)); return
  fi
  echo "ok   $name"
}

# Down the layers, inside one folder, across a layer whose folders may include each other, and a
# header that is no file of src/ (a platform header).
plant foundation/Text.h '#pragma once'
plant model/BaseThing.h '#include "foundation/Text.h"'
plant model/BaseThing.cpp $'#include "model/BaseThing.h"\n#include "vorn/core/Vector3.h"\n#include <string>'
plant slab/Panel.cpp $'#include "wall/Wall.h"\n#include "model/BaseThing.h"'
plant wall/Wall.h '#include "slab/Panel.h"'
plant slab/Panel.h '#pragma once'
plant statistics/Rows.h '#include "export/Book.h"'
plant export/Book.h '#pragma once'
plant render/overlay/Text.cpp '#include "../../foundation/Text.h"'
expect pass "includes that run down the layers"

# An upward include: the file, its line and both layers are named.
plant foundation/Settings.cpp $'#include "foundation/Text.h"\n#include "model/BaseThing.h"'
expect fail "include of a higher layer" 'src/foundation/Settings.cpp:2: includes "model/BaseThing.h": layer [foundation] includes the higher layer [model]'
rm "$work/src/foundation/Settings.cpp"

# An upward include written relative to the file's own folder.
plant geometry/Mesh.cpp '#include "../slab/Panel.h"'
expect fail "relative include of a higher layer" 'src/geometry/Mesh.cpp:1'
rm "$work/src/geometry/Mesh.cpp"

# Two folders of a plain layer that include each other.
plant export/Sheet.cpp '#include "statistics/Rows.h"'
expect fail "folders of one plain layer include each other" 'src/export/ and src/statistics/ include each other'
rm "$work/src/export/Sheet.cpp"

# A folder the table does not know.
mkdir -p "$work/src/newthing"
expect fail "folder without a layer" 'src/newthing/ has no layer'
rmdir "$work/src/newthing"

expect pass "the planted tree is clean again"

if [[ $failures -ne 0 ]]; then
  echo "$failures case(s) failed"
  exit 1
fi
