#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds quick).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$raiz/build" -j "$(nproc)"
