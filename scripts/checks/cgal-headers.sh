#!/usr/bin/env bash
# CGAL stays inside src/geometry/cgal: a header that includes it would pull CGAL's templates into
# every file that includes that header and blow up the build. A header of that folder may include
# CGAL only while it stays private to it: included by no file outside the folder.
set -uo pipefail
cd "$(dirname "$0")/../.."
hits=$(grep -rlE --include='*.h' --include='*.hpp' --include='*.hh' --include='*.inl' \
         '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]CGAL/' src || true)
bad=""
for header in $hits; do
  if [[ $header == src/geometry/cgal/* ]]; then
    name=${header#src/}
    users=$(grep -rlF "\"$name\"" src tests bench fuzz 2>/dev/null | grep -v '^src/geometry/cgal/' || true)
    [[ -z $users ]] && continue
    bad+="$header (included by: $(echo $users))"$'\n'
  else
    bad+="$header"$'\n'
  fi
done
if [[ -n "$bad" ]]; then
  echo "CGAL included from headers that files outside src/geometry/cgal reach (only that folder may include CGAL):"
  printf '%s' "$bad"
  exit 1
fi
exit 0
