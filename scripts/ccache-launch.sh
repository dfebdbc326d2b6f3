# Compiler launcher (sh scripts/ccache-launch.sh CCACHE COMPILER ARGS...): runs the compile
# through the compiler cache, and a precompiled header's compile in its depend mode.
#
# A precompiled header records the size and digest of every header it holds, and a later
# '#pragma once' in a source that uses it is honoured only if the header on disk still has those
# bytes. The cache's preprocessor mode hashes headers without their comments, so after a change to
# a header's comments it would hand back the precompiled header built from the old bytes, and the
# header would be read a second time (redefinitions). In depend mode a header's every byte is in
# the key and the preprocessor mode is never tried. This script is in the key as well, so no entry
# stored by the cache's other modes is ever taken for a precompiled header.
cache=$1
shift
for arg in "$@"; do
  case $arg in
    c++-header | c-header)
      CCACHE_DEPEND=1
      CCACHE_EXTRAFILES="$0${CCACHE_EXTRAFILES:+:$CCACHE_EXTRAFILES}"
      export CCACHE_DEPEND CCACHE_EXTRAFILES
      break
      ;;
  esac
done
exec "$cache" "$@"
