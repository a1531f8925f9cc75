# The compiler cache's settings, sourced by every script that builds
# (scripts/compilar.sh, which the test command and CI use, and
# scripts/demo.sh), so a build of either reuses what the other cached, in
# this clone or in another folder. `raiz` is the clone's folder.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
# Paths under the clone are hashed relative to it, and the build folder's own
# path is left out, so a clone in another folder reuses what this one cached.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$raiz}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# The precompiled header is only cacheable with these sloppiness flags.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
