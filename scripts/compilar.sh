#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds quick), one line
# per step with its time.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
# Paths under the clone are hashed relative to it, and the build folder's own
# path is left out, so a clone in another folder reuses what this one cached.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$raiz}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# The precompiled header is only cacheable with these sloppiness flags.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
source "$raiz/scripts/etapas.sh"
configurar() { cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null; }
etapa configurar configurar "$@"
etapa compilar cmake --build "$raiz/build" -j "$(nproc)"
