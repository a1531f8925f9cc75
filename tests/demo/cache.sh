#!/usr/bin/env bash
# The compiler cache's settings live in scripts/cache-compilacao.sh alone:
# every script that builds sources it, none sets a CCACHE_ variable of its
# own (the demo's build once set only CCACHE_DIR and missed the cache every
# other build had filled).
set -euo pipefail
raiz="${1:?pasta do projeto}"
falhas=0
for f in "$raiz"/scripts/*.sh "$raiz"/.ci/run; do
  [ "$(basename "$f")" = cache-compilacao.sh ] && continue
  if grep -nE '^[^#]*(export[[:space:]]+)?CCACHE_[A-Z_]+=' "$f"; then
    echo "$f define o cache por conta própria; use scripts/cache-compilacao.sh" >&2
    falhas=1
  fi
  if grep -qE 'cmake --build' "$f" && ! grep -q 'scripts/cache-compilacao.sh' "$f"; then
    echo "$f compila sem scripts/cache-compilacao.sh" >&2
    falhas=1
  fi
done
exit "$falhas"
