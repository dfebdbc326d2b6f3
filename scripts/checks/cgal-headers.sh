#!/usr/bin/env bash
# CGAL stays inside the .cpp files of src/geometry/cgal: a header that includes it would pull
# CGAL's templates into every file that includes that header and blow up the build.
set -uo pipefail
cd "$(dirname "$0")/../.."
hits=$(grep -rlE --include='*.h' --include='*.hpp' --include='*.hh' --include='*.inl' \
         '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]CGAL/' src || true)
if [[ -n "$hits" ]]; then
  echo "CGAL included from headers under src/ (only .cpp files of src/geometry/cgal may include CGAL):"
  echo "$hits"
  exit 1
fi
exit 0
