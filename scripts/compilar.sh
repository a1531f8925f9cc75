#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds quick), one line
# per step with its time.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/cache-compilacao.sh"
source "$raiz/scripts/etapas.sh"
configurar() { cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null; }
etapa configurar configurar "$@"
etapa compilar cmake --build "$raiz/build" -j "$(nproc)"
