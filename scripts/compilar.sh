#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds quick).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
# The precompiled header is only cacheable with these sloppiness flags.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$raiz/build" -j "$(nproc)"
