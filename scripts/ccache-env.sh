# Compiler-cache settings shared by ./run, ./test and ./fuzz (sourced, not run).
# Paths are hashed relative to the checkout and the build folder's own path is left out, so a
# fresh clone in another folder (as CI makes) reuses the objects an earlier build cached.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# The CI, ThreadSanitizer and fuzz builds together need several gigabytes.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
