#!/usr/bin/env bash
# Installs what is needed, builds, starts a throwaway PostgreSQL server and
# runs the whole suite on SQLite and on PostgreSQL. Each step prints one line
# with its time ("etapa ..."), so a slow step shows in CI's log.
# KELV_PG_PORTA picks the server's port (54329 when unset).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/etapas.sh"
etapa pacotes "$raiz/scripts/dependencias.sh"
"$raiz/scripts/compilar.sh"
inicio=$SECONDS
KELV_TEST_PG="$("$raiz/scripts/postgres-teste.sh")"
export KELV_TEST_PG
etapa_feita PostgreSQL "$inicio"
export KELV_EXIGIR_PG=1
export QT_QPA_PLATFORM=offscreen
cd "$raiz/build"
# Two entries a core, and at least six: many tests spend their time waiting on
# purpose (a frozen server, a restart, a lost answer), and a core would sit
# idle through them.
entradas=$((2 * $(nproc)))
[ "$entradas" -lt 6 ] && entradas=6
etapa suite ctest --output-on-failure -j "$entradas" "$@"
