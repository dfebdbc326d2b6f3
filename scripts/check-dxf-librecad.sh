#!/usr/bin/env bash
# Prints every DXF drawing the unit tests write through LibreCAD's dxf2pdf, one process a file:
# a drawing LibreCAD crashes on, or cannot print, is listed and fails the check.
#   scripts/check-dxf-librecad.sh [BUILD_DIR] [CTEST_ARGS...]
# The tests run first with KVTA_KEEP_DXF set, so their temporary folders hand over what they
# wrote before they are removed. KVTA_DXF_KEPT=<folder> prints the drawings of an earlier run
# instead of running the tests again.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
[[ $# -gt 0 ]] && shift
if ! command -v librecad >/dev/null 2>&1; then
  echo "check-dxf-librecad: librecad is missing (scripts/packages.txt lists it)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kvta-dxf-XXXXXX")
kept=${KVTA_DXF_KEPT:-$work/kept}
mkdir -p "$kept" "$work/pdf"
[[ -n ${KVTA_DXF_KEPT:-} ]] || KVTA_KEEP_DXF="$kept" ctest --test-dir "$build" -LE '(_gui$|^fuzz_replay$)' -j "$(nproc)" "$@" >"$work/ctest.log" 2>&1

total=0 failed=0 skipped=0 inputs=0
while IFS= read -r -d '' dxf; do
  # Only whole drawings: the readers' tests also write damaged files, other formats and
  # fragments under .dxf names, and those do not end with the end-of-file group.
  if ! tail -c 8 "$dxf" | grep -aq 'EOF'; then
    inputs=$((inputs + 1))
    continue
  fi
  # A drawing made on purpose the way other programs' files may be (a block that inserts
  # itself; LibreCAD crashes on it, which is why our writer refuses such an insert).
  case "$(basename "$dxf")" in
    *-self.dxf) inputs=$((inputs + 1)); continue ;;
  esac
  # LibreCAD 2.2 never finishes reading a binary R12 file (ezdxf's own as well): those are
  # left to the other readers.
  if head -c 18 "$dxf" | grep -aq '^AutoCAD Binary DXF' && grep -aq 'AC1009' "$dxf"; then
    skipped=$((skipped + 1))
    continue
  fi
  total=$((total + 1))
  # dxf2pdf writes NAME.pdf into the folder given with -t.
  name=$(basename "$dxf")
  pdf="$work/pdf/${name%.*}.pdf"
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" timeout 120 librecad dxf2pdf -a -t "$work/pdf" "$dxf" \
    >"$work/last.log" 2>&1
  rc=$?
  if (( rc != 0 )) || [[ ! -s "$pdf" ]]; then
    failed=$((failed + 1))
    reason="exit $rc"
    (( rc > 128 && rc != 124 )) && reason="signal $((rc - 128))"
    (( rc == 124 )) && reason="timed out"
    (( rc == 0 )) && reason="no PDF written"
    echo "FAILED ($reason): $dxf"
  fi
done < <(find "$kept" -type f -iname '*.dxf' -print0 | sort -z)
echo "check-dxf-librecad: $total drawings printed, $failed failed, $skipped binary R12 skipped, $inputs test inputs left out (kept in $work)"
(( total > 0 && failed == 0 ))
