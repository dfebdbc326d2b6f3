#!/bin/sh
# Removes the current user's thumbnailer of KVTA project files that reg_kvtx.sh registered.
set -eu
data=${XDG_DATA_HOME:-$HOME/.local/share}
rm -f "$data/thumbnailers/kvta-kvtx.thumbnailer" "$data/mime/packages/kvta-kvtx.xml"
if command -v update-mime-database >/dev/null 2>&1 && [ -d "$data/mime" ]; then
    update-mime-database "$data/mime" >/dev/null 2>&1 || true
fi
