#!/usr/bin/env bash
# Installs what is needed, builds, prepares the demo installation in demo/
# (a SQLite database with demo data) and starts the program there, under
# Xvfb when there is no display.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/dependencias.sh"
"$raiz/scripts/compilar.sh"
pasta="${KELV_DEMO:-$raiz/demo}"
"$raiz/build/app/KELV100" --pasta "$pasta" --criar-demo
cd "$pasta"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$raiz/build/app/KELV100" --pasta "$pasta" "$@"
fi
exec "$raiz/build/app/KELV100" --pasta "$pasta" "$@"
