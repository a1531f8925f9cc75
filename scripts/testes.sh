#!/usr/bin/env bash
# Installs what is needed, builds, starts a throwaway PostgreSQL server and
# runs the whole suite on SQLite and on PostgreSQL.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/dependencias.sh"
"$raiz/scripts/compilar.sh"
export KELV_TEST_PG="$("$raiz/scripts/postgres-teste.sh")"
export KELV_EXIGIR_PG=1
export QT_QPA_PLATFORM=offscreen
cd "$raiz/build"
ctest --output-on-failure -j "$(nproc)" "$@"
