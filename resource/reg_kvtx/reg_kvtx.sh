#!/bin/sh
# Registers, for the current user only, the thumbnailer of KVTA project files (*.kvtx): a MIME
# type for the name pattern and a thumbnailer entry that runs the helper, both under the user's
# data folder. Argument: the absolute path of the helper program (kvta_thumbnailer).
set -eu
helper=${1:?"usage: reg_kvtx.sh /absolute/path/to/kvta_thumbnailer"}
case "$helper" in
/*) ;;
*) echo "reg_kvtx.sh: the helper path must be absolute" >&2; exit 2 ;;
esac
data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/mime/packages" "$data/thumbnailers"
cat > "$data/mime/packages/kvta-kvtx.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-kvta-project">
    <comment>KVTA project</comment>
    <glob pattern="*.kvtx"/>
  </mime-type>
</mime-info>
EOF
cat > "$data/thumbnailers/kvta-kvtx.thumbnailer" <<EOF
[Thumbnailer Entry]
TryExec=$helper
Exec="$helper" %i %o %s
MimeType=application/x-kvta-project;
EOF
if command -v update-mime-database >/dev/null 2>&1; then
    update-mime-database "$data/mime" >/dev/null 2>&1 || true
fi
