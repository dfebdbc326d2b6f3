# Shared start of the script tests (sourced, not run): CMAKE from the first argument (default:
# cmake) and the ctest beside it, an empty folder "work" removed on exit, and
# expect DESCRIPTION CONDITION..., which reports a condition that does not hold and sets status.
cmake=${1:-cmake}
ctest="$(dirname "$cmake")/ctest"
[[ -x $ctest ]] || ctest=ctest
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
expect() {  # expect DESCRIPTION CONDITION...
  local what=$1; shift
  if ! "$@"; then echo "FAILED: $what"; status=1; fi
}
